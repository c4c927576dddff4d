#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

// The folder `base` followed by a sub-path written with backslashes
// ("\etc\x.fia"), turned into the platform's separator. The pieces are joined
// as text: SubPath("/a", "\etc\x.fia") and SubPath("/a/", "etc\x.fia") are
// both /a/etc/x.fia; an empty base gives the root ("/x.fia").
std::filesystem::path SubPath(const std::filesystem::path& base, std::string_view backslashSub);

// A path written as text with backslashes or slashes ("D:\exp\fart.sec",
// "/srv/exp/fart.sec"), every backslash turned into the platform's separator.
std::filesystem::path PathFromText(std::string_view text);

// The existing file or folder whose path matches `path` letter case aside,
// component by component (an exact match is preferred, then the first match
// by name), or nothing.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& path);

// `path` with its existing part resolved letter case aside: the matching file
// when there is one, else the matching folder followed by the file name. Used
// to write a file that other code may ask for in another case.
std::filesystem::path ResolveNoCase(const std::filesystem::path& path);

// True when a regular file matches `path` letter case aside.
bool FileExists(const std::filesystem::path& path);
// True when a folder matches `path` letter case aside.
bool FolderExists(const std::filesystem::path& path);

// Creates the folder and any missing parent; an existing folder is fine.
void CreateFolder(const std::filesystem::path& path);
// Copies a file over any existing destination.
void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies a file byte for byte to a new file, never replacing one, and waits
// until the copy is on the disk. Returns the system's error of the step that
// failed (file_exists when `to` is taken, no_space_on_device on a full
// disk); a copy that fails leaves no file at `to`.
std::error_code CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Deletes a file; a missing file is the error "File not found".
void DeleteFile(const std::filesystem::path& path);
// Waits until the file's content is on the disk, not only handed to the
// system.
void FlushToDisk(const std::filesystem::path& path);

// The application folder: QUILLORA_APP_DIR when set and not empty, else the
// folder of CodeFile().
std::filesystem::path ApplicationFolder();

// The shared library (or program) that holds this code, as an absolute path
// taken when it was loaded, whatever working folder its host has since.
const std::filesystem::path& CodeFile();

// The folder of the running program: TREZZOVESK_DIR when set and not empty,
// else the folder of the program file.
std::filesystem::path ProgramFolder();

}  // namespace platform
