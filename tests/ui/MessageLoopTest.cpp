#include "ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

using ui::MessageLoop;
using namespace std::chrono_literals;

namespace {

// A loop on a hand-moved clock, and a trace of what its callbacks did.
struct LoopFixture : ::testing::Test {
    MessageLoop::TimePoint now{};
    MessageLoop loop{[this] { return now; }};
    std::string trace;

    MessageLoop::Callback note(const std::string& what) {
        return [this, what] { trace += what; };
    }
};

}  // namespace

TEST_F(LoopFixture, PostedCallbacksRunInOrderAndLaterPostsWaitForTheNextPump) {
    loop.Post(note("a"));
    loop.Post([this] {
        trace += "b";
        loop.Post(note("c"));
    });
    EXPECT_TRUE(loop.HasPosted());
    EXPECT_EQ(loop.ProcessPending(), 2);
    EXPECT_EQ(trace, "ab");
    EXPECT_EQ(loop.ProcessPending(), 1);
    EXPECT_EQ(trace, "abc");
    EXPECT_EQ(loop.ProcessPending(), 0);
}

TEST_F(LoopFixture, TimersFireWhenDueOneShotOnceAndPeriodicWithoutBursts) {
    const int once = loop.StartTimer(100, false, note("o"));
    const int tick = loop.StartTimer(30, true, note("t"));
    EXPECT_NE(once, tick);
    EXPECT_EQ(loop.TimeToNextTimer(), 30ms);

    struct Step {
        int advanceMs;
        const char* traceAfter;
    };
    const Step steps[] = {
        {29, ""},        // nothing due yet
        {1, "t"},        // 30: first tick
        {30, "tt"},      // 60
        {40, "ttto"},    // 100: tick of 90 late, then the one-shot at 100
        {10, "ttto"},    // 110: next tick counts from the one due (120)
        {95, "tttot"},   // 205: a late pump gives one tick, not three
        {30, "tttott"},  // 235: rescheduled from the late pump
    };
    for (const auto& step : steps) {
        now += std::chrono::milliseconds(step.advanceMs);
        loop.ProcessPending();
        EXPECT_EQ(trace, step.traceAfter) << "after +" << step.advanceMs;
    }
    EXPECT_FALSE(loop.TimerActive(once));
    EXPECT_TRUE(loop.TimerActive(tick));
    loop.StopTimer(tick);
    loop.StopTimer(tick);  // twice is harmless
    now += 1000ms;
    loop.ProcessPending();
    EXPECT_EQ(trace, "tttott");
    EXPECT_EQ(loop.TimeToNextTimer(), std::nullopt);
}

TEST_F(LoopFixture, APeriodicTimerIsNotRunAgainInsideItsOwnCallback) {
    int ticks = 0;
    int tick = 0;
    tick = loop.StartTimer(10, true, [&] {
        ++ticks;
        now += 50ms;            // long overdue again...
        loop.ProcessPending();  // ...but not re-entered
        if (ticks == 2) {
            loop.StopTimer(tick);
        }
    });
    for (int pump = 0; pump < 3; ++pump) {
        now += 10ms;
        loop.ProcessPending();
    }
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(loop.TimerActive(tick));
}

TEST_F(LoopFixture, ACallbackThatWaitsByPumpingLetsEverythingElseRun) {
    // A one-shot whose callback waits by pumping, as a long import does.
    loop.StartTimer(10, false, [&] {
        trace += "[";
        loop.Post(note("p"));
        loop.StartTimer(0, false, note("n"));
        for (int i = 0; i < 3; ++i) {
            now += 10ms;
            loop.ProcessPending();
        }
        trace += "]";
    });
    loop.StartTimer(10, true, note("t"));
    now += 10ms;
    loop.ProcessPending();
    EXPECT_EQ(trace, "[ptntt]");  // due timers in order of due time, then of start
}

TEST_F(LoopFixture, AnExceptionReachesTheCallerAndTheLoopGoesOn) {
    int ticks = 0;
    loop.StartTimer(5, true, [&] {
        if (++ticks == 1) {
            throw std::runtime_error("boom");
        }
    });
    now += 5ms;
    EXPECT_THROW(loop.ProcessPending(), std::runtime_error);
    now += 5ms;
    loop.ProcessPending();
    EXPECT_EQ(ticks, 2);
}

TEST(MessageLoop, EachThreadHasItsOwnLoopOnTheSteadyClock) {
    MessageLoop& mine = MessageLoop::Current();
    EXPECT_EQ(&mine, &MessageLoop::Current());
    MessageLoop* other = nullptr;
    std::thread([&] { other = &MessageLoop::Current(); }).join();
    EXPECT_NE(other, &mine);

    bool fired = false;
    const int id = mine.StartTimer(0, false, [&] { fired = true; });
    mine.ProcessPending();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(mine.TimerActive(id));
}
