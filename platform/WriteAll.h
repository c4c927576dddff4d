#pragma once

// Writing a whole buffer to an open file.

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>
#include <system_error>

namespace platform {

// The system's write call, or one that stands in for it.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

// Writes every byte of `bytes` to `fd`, going on after a write cut short or
// interrupted. Returns no error once all are written, the system's error
// when it refuses a write, and EIO ("Input/output error") when it takes none
// of the bytes without saying why (a write of 0 bytes): a caller never takes
// a file cut short for a whole one, nor waits for ever.
std::error_code WriteAll(int fd, std::string_view bytes, WriteCall write = &::write);

}  // namespace platform
