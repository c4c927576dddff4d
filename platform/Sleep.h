#pragma once

namespace platform {

// Suspends the calling thread for about `milliseconds` (nothing for 0 or less).
void SleepMs(int milliseconds);

}  // namespace platform
