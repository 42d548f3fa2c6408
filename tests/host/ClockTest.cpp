#include "host/Dos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FakeClock;

host::LocalTime at(int weekday, int hour, int minute, int second, int hundredths) {
    host::LocalTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 13 + weekday;
    t.weekday = weekday;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.hundredths = hundredths;
    return t;
}

TEST(Clock, ReadsTheInstalledTime) {
    FakeClock clock(at(6, 10, 15, 59, 95));
    std::uint16_t h, m, s, hs, y, mo, d, w;
    host::ReadClock(h, m, s, hs);
    host::ReadCalendar(y, mo, d, w);
    EXPECT_EQ((std::vector<int>{h, m, s, hs}), (std::vector<int>{10, 15, 59, 95}));
    EXPECT_EQ((std::vector<int>{y, mo, d, w}), (std::vector<int>{2026, 12, 19, 6}));
}

TEST(Clock, WeekdaysCountFromSunday) {
    for (int weekday : {0, 4, 6}) {
        SCOPED_TRACE(weekday);
        FakeClock clock(at(weekday, 9, 5, 0, 0));
        std::int32_t y, mo, d, w, h, mi;
        host::GetDateTime(y, mo, d, w, h, mi);
        EXPECT_EQ(w, weekday);
        EXPECT_EQ(h, 9);
        EXPECT_EQ(mi, 5);
    }
}

TEST(Clock, PauseWaitsAcrossTheMinute) {
    FakeClock clock(at(1, 12, 30, 59, 50), 1);
    host::Pause(200);
    // The reading that ended the pause was 1.50 into the next minute; the clock has moved on by
    // the one step of that reading.
    EXPECT_EQ(clock.time().minute, 31);
    EXPECT_EQ(clock.time().second, 1);
    EXPECT_EQ(clock.time().hundredths, 51);
}

TEST(Clock, PauseOfAMinuteOrMoreEnds) {
    FakeClock clock(at(1, 12, 30, 10, 0), 1);
    host::Pause(7000);
    // Cut to just under a minute: 59.99 seconds on.
    EXPECT_EQ(clock.time().minute, 31);
    EXPECT_EQ(clock.time().second, 10);
}

} // namespace
