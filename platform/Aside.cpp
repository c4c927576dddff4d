#include "platform/Aside.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <thread>

namespace platform {

void RunAside(const std::function<void()>& work, const std::function<void()>& meanwhile,
              std::chrono::milliseconds pace) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread helper;
    try {
        helper = std::thread(std::move(task));
    } catch (const std::system_error&) {
        work();  // no thread to spare: the work blocks the caller as it would have
        return;
    }
    const auto wait = std::max(pace, std::chrono::milliseconds(1));
    while (done.wait_for(wait) != std::future_status::ready) {
        try {
            meanwhile();
        } catch (...) {
            // Dropped: the work goes on and is waited for.
        }
    }
    helper.join();
    done.get();
}

}  // namespace platform
