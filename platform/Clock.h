#pragma once

#include "platform/DateTime.h"

namespace platform {

// The current local date and time, replaceable in tests.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The machine's local time.
const Clock& SystemClock();

// A clock that shows the time it is given until it is set again.
class FixedClock : public Clock {
  public:
    explicit FixedClock(const DateTime& time) : time_(time) {}
    DateTime now() const override { return time_; }
    void set(const DateTime& time) { time_ = time; }

  private:
    DateTime time_;
};

}  // namespace platform
