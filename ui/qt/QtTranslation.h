#pragma once

// Qt's own texts (the standard buttons of a box, a text box's menu) in the
// language of the thread's windows: Qt's translation of its base module for
// that language, read from Qt's translations folder and installed in the
// application. English is Qt's own and needs none. A translation that is
// missing or unreadable fails nothing: Qt's own English texts stay.

#include <QString>

#include "ui/WindowLanguage.h"

namespace ui::qt {

// Installs in the application the translation of Qt's own texts into
// `language`, read from `folder`, in place of the one installed before.
// Whether Qt's own texts are now in that language.
bool UseQtTexts(Language language, const QString& folder);

// The same for the calling thread's window language, from Qt's translations
// folder, unless that language was the last one asked for. Needs the
// thread's application; called before a window or a box is shown.
void FollowWindowLanguage();

}  // namespace ui::qt
