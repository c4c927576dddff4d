/*
 * Provides the process-wide local clock: one LocalClock, created on the first SystemClock call,
 * reads system time as local calendar fields.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {
namespace {

class LocalClock : public Clock {
  public:
    DateTime now() const override {
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&seconds, &local);
        // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
        return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
    }
};

}  // namespace

const Clock& SystemClock() {
    static const LocalClock clock;
    return clock;
}

}  // namespace platform
