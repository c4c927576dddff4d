#pragma once

#include <filesystem>

namespace testsupport {

// Keeps a file or a folder from being written while the object lives, and
// makes it writable again when it goes: by its permissions, or for root (whom
// permissions do not stop) by the file system's immutable flag. A database
// made so is a read-only database; a folder made so cannot take new files.
class NotWritable {
  public:
    explicit NotWritable(std::filesystem::path path);
    ~NotWritable();
    NotWritable(const NotWritable&) = delete;
    NotWritable& operator=(const NotWritable&) = delete;

    // False when the system offers neither way here (the path is then as it
    // was): the caller skips what needs it.
    bool Holds() const { return holds_; }

  private:
    bool SetImmutable(bool on) const;

    std::filesystem::path path_;
    std::filesystem::perms before_{};
    bool immutable_ = false;
    bool holds_ = false;
};

}  // namespace testsupport
