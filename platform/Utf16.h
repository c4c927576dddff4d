#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 is the form of the control's automation strings; inside the program
// text is UTF-8. These convert at that edge. What cannot be converted (a
// malformed UTF-8 byte, a lone surrogate) becomes U+FFFD, so no text is ever
// refused.
std::u16string ToUtf16(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);

}  // namespace platform
