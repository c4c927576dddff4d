#pragma once

// The language of the calling thread's windows and boxes, as far as the
// window toolkit's own texts go: the standard buttons of message and input
// boxes, the menu of a text box. The program's own texts are its own choice.
// Every thread starts in English, the toolkit's own language; a program sets
// the language of its windows before it shows one.

namespace ui {

enum class Language { English, Spanish, Portuguese };

Language WindowLanguage();
void SetWindowLanguage(Language language);

}  // namespace ui
