// Writing a whole buffer, through a stand-in for the system's write call
// that answers as a script says.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/WriteAll.h"

namespace {

// What each call of the stand-in does: take that many bytes, or fail with
// -errno.
std::vector<long> script;
std::string taken;

ssize_t Scripted(int, const void* data, std::size_t size) {
    const long step = script.empty() ? static_cast<long>(size) : script.front();
    if (!script.empty()) {
        script.erase(script.begin());
    }
    if (step < 0) {
        errno = static_cast<int>(-step);
        return -1;
    }
    const auto n = std::min(static_cast<std::size_t>(step), size);
    taken.append(static_cast<const char*>(data), n);
    return static_cast<ssize_t>(n);
}

struct Case {
    const char* name;
    std::vector<long> script;
    int error;  // 0: none
    std::string taken;
};

TEST(WriteAll, EveryByteOrTheReasonWhyNot) {
    const std::string bytes = "0123456789";
    for (const Case& c : {
             Case{"at once", {}, 0, bytes},
             Case{"cut short, then the rest", {3, 2}, 0, bytes},
             Case{"interrupted", {-EINTR, 4, -EINTR}, 0, bytes},
             Case{"refused", {3, -ENOSPC}, ENOSPC, "012"},
             Case{"none taken, no reason given", {3, 0}, EIO, "012"},
         }) {
        SCOPED_TRACE(c.name);
        script = c.script;
        taken.clear();
        const std::error_code error = platform::WriteAll(7, bytes, &Scripted);
        EXPECT_EQ(error.value(), c.error);
        EXPECT_EQ(taken, c.taken);
    }
}

}  // namespace
