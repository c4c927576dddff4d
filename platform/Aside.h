#pragma once

// Work that blocks the calling thread in one call (a flush to disk can take
// a good part of a second on a busy machine) run on a thread of its own,
// while the calling thread goes on with small tasks of its own, such as
// keeping a window painted.

#include <chrono>
#include <functional>

namespace platform {

// Runs `work` on a helper thread and calls `meanwhile` on the calling thread
// about every `pace` (at least every millisecond) until `work` has ended;
// then returns, or throws what `work` threw. `work` must not need the
// calling thread, and `meanwhile` must not touch what `work` uses. An
// exception of `meanwhile` is dropped. When no thread can be started, `work`
// runs on the calling thread.
void RunAside(const std::function<void()>& work, const std::function<void()>& meanwhile,
              std::chrono::milliseconds pace);

}  // namespace platform
