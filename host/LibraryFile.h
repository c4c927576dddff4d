#pragma once

// A check of a library file before it is loaded. The loader maps a shared
// object by what its headers say, and a file cut short (a copy that stopped
// half way) then faults inside the loader with a bus error instead of
// failing; so a host looks at the file first.

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// What keeps `path` from being a whole shared object of this machine (one
// the running program could load), in plain words; nothing when it is one.
// It is missing, a folder, unreadable, no ELF file, built for another kind
// of machine, no shared object, or shorter than its headers describe.
std::optional<std::string> SharedObjectFault(const std::filesystem::path& path);

}  // namespace host
