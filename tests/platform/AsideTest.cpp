// Work that blocks, run on a helper thread while the caller keeps busy.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/Aside.h"

namespace {

constexpr std::chrono::milliseconds kPace{1};

// The work ends only once the caller has done its own task three times:
// the caller is not blocked while the work runs, and RunAside returns only
// once the work is over.
TEST(RunAside, TheCallerGoesOnUntilTheWorkEnds) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> calls = 0;
    std::atomic<bool> callerThread = true;
    std::thread::id worker;
    bool ended = false;
    platform::RunAside(
        [&] {
            worker = std::this_thread::get_id();
            while (calls < 3) {
                std::this_thread::yield();
            }
            ended = true;
        },
        [&] {
            callerThread = callerThread && std::this_thread::get_id() == caller;
            ++calls;
        },
        kPace);
    EXPECT_TRUE(ended);
    EXPECT_NE(worker, caller);
    EXPECT_TRUE(callerThread);
    EXPECT_GE(calls, 3);
}

// What the work throws reaches the caller; what the caller's task throws
// is dropped, and the work is still waited for.
TEST(RunAside, TheWorksErrorIsThrownTheTasksIsDropped) {
    std::atomic<int> calls = 0;
    EXPECT_THROW(platform::RunAside(
                     [&] {
                         while (calls < 2) {
                             std::this_thread::yield();
                         }
                         throw std::runtime_error("disk gone");
                     },
                     [&] {
                         ++calls;
                         throw std::logic_error("dropped");
                     },
                     kPace),
                 std::runtime_error);
    EXPECT_GE(calls, 2);
}

}  // namespace
