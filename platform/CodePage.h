#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows-1252, the code page of every text file the system reads or writes.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the control characters of the same number and back, so that they
// survive a read and a write unchanged.
std::string Cp1252ToUtf8(std::string_view bytes);

// A character the code page cannot hold (and a malformed UTF-8 byte) becomes
// one "?".
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace platform
