// Date arithmetic, the calendars, and the log sink.
#include <gtest/gtest.h>

#include "engine/Calendar.h"
#include "engine/Engine.h"
#include "engine/Log.h"

using ch::DateTime;

namespace {

// Fields are stored as given, without carrying, so a test can pass a month 13 or a day 32 on
// purpose.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateTime t;
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

TEST(DateTime, KnownTicksAndWeekdays) {
    // Ticks count milliseconds from 1 January of year 1; the Unix epoch lies 719162 days of
    // 86400000 ms later.
    EXPECT_EQ(at(1, 1, 1).toTicksMs(), 0);
    EXPECT_EQ(at(1970, 1, 1).toTicksMs(), 62135596800000);  // the Unix epoch
    // Weekdays count from Sunday as 0.
    EXPECT_EQ(at(1, 1, 1).dayOfWeek(), 1);                  // Monday
    EXPECT_EQ(at(1970, 1, 1).dayOfWeek(), 4);               // Thursday
    EXPECT_EQ(at(2024, 2, 29).dayOfWeek(), 4);
    EXPECT_EQ(at(2000, 1, 2).dayOfWeek(), 0);  // Sunday
}

TEST(DateTime, MonthEndsAndLeapYears) {
    struct Case {
        DateTime from;
        double seconds;
        DateTime to;
    };
    // A century year is a leap year only when 400 divides it, hence the different results for 1900
    // and 2000. 2024 has 366 days, so that many lead to the next 1 January.
    const Case cases[] = {
        {at(2023, 12, 31, 23, 59, 59), 1, at(2024, 1, 1)},
        {at(2024, 2, 28, 12), 86400, at(2024, 2, 29, 12)},  // leap year
        {at(2023, 2, 28, 12), 86400, at(2023, 3, 1, 12)},
        {at(1900, 2, 28), 86400, at(1900, 3, 1)},   // not a leap year
        {at(2000, 2, 28), 86400, at(2000, 2, 29)},  // a leap year
        {at(2024, 4, 30, 4), 86400, at(2024, 5, 1, 4)},
        {at(2024, 3, 1), -1, at(2024, 2, 29, 23, 59, 59)},
        {at(2024, 1, 1), 366 * 86400.0, at(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from.addSeconds(c.seconds), c.to) << c.from.year << "-" << c.from.month;
    }
    EXPECT_EQ(DateTime::daysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::daysInMonth(2100, 2), 28);
    // A month out of range has no days here, though as a field of a date it carries into the next
    // year.
    EXPECT_EQ(DateTime::daysInMonth(2024, 13), 0);
}

TEST(DateTime, RoundTripsAndCarries) {
    // The range starts before year 1, where days -1000 and -3 give negative counts, and runs past
    // the year 2100. The added 3:25:45.678 keeps every count off midnight, so the time fields are
    // tested too.
    for (int64_t days = -1000; days < 800000; days += 997) {
        const int64_t ms = days * 86400000 + 12345678;
        EXPECT_EQ(DateTime::fromTicksMs(ms).toTicksMs(), ms);
    }
    const DateTime t = DateTime::fromTicksMs(at(2024, 7, 9, 13, 5, 7).toTicksMs() + 250);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 9);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.millisecond, 250);
    // The two sides hold different fields, so equality must go by the moment they stand for; month
    // 0 is the December before.
    EXPECT_EQ(at(2024, 13, 1), at(2025, 1, 1));  // fields carry over
    EXPECT_EQ(at(2024, 1, 32), at(2024, 2, 1));
    EXPECT_EQ(at(2024, 0, 1), at(2023, 12, 1));
    EXPECT_EQ(at(2024, 3, 10, 17, 30).date(), at(2024, 3, 10));
    EXPECT_LT(at(2024, 3, 10), at(2024, 3, 10, 0, 0, 1));
}

TEST(Calendar, EngineCalendarFollowsEngineTime) {
    ch::Engine e;
    auto& cal = e.useEngineCalendar(at(2024, 5, 31, 23, 59, 0));
    // 90 s from 23:59:00 on 31 May crosses a minute, a day and a month at once.
    for (int i = 0; i < 90; ++i) e.tick(1.0);
    EXPECT_EQ(e.calendar().now(), at(2024, 6, 1, 0, 0, 30));
    cal.advance(86400);  // a scripted jump of one day
    EXPECT_EQ(e.calendar().now(), at(2024, 6, 2, 0, 0, 30));
    cal.set(at(2030, 1, 1, 4));
    // After a jump, time keeps running from the new moment.
    e.tick(0.5);
    EXPECT_EQ(e.calendar().now(), at(2030, 1, 1, 4).addSeconds(0.5));
}

TEST(Calendar, ManualAndSystemCalendars) {
    ch::ManualCalendar manual(at(2024, 1, 1));
    manual.advance(3600);
    EXPECT_EQ(manual.now(), at(2024, 1, 1, 1));
    const DateTime sys = ch::SystemCalendar().now();
    EXPECT_GE(sys.year, 2024);
    EXPECT_EQ(sys.normalized(), sys);  // every field in range
}

TEST(Log, LinesAreOneLineShortAndKeepTheirTexts) {
    struct Case {
        std::string in, out;
    };
    // The explicit length of 13 keeps the NUL from ending the string, and the literal is split
    // after \x07 because the "de" of "del" would be read as more hex digits. Tabs and line breaks
    // get short escapes, the other controls \x and two digits, while UTF-8 text passes unchanged.
    const Case cases[] = {
        {"请求http://h/api失败，错误：timeout", "请求http://h/api失败，错误：timeout"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {std::string("nul\0bell\x07"
                     "del\x7f",
                     13),
         "nul\\x00bell\\x07del\\x7f"},
        {"\x1b[31mred", "\\x1b[31mred"},
    };
    for (const Case& c : cases) EXPECT_EQ(ch::Log::clean(c.in), c.out);
    // A reply of 10 MB becomes one short line, cut between characters.
    std::string huge = "reply: ";
    while (huge.size() < 10'000'000) huge += "失败[";
    ch::LogCapture capture;
    ch::Log::write(huge);
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0];
    // The 40 bytes are room for the note that tells how much was cut.
    EXPECT_LT(line.size(), ch::Log::kMaxLineBytes + 40);
    const size_t note = line.find("... (");
    ASSERT_NE(note, std::string::npos);
    EXPECT_EQ(huge.compare(0, note, line, 0, note), 0);  // a whole prefix, no torn character
    EXPECT_NE(line.find("bytes more)"), std::string::npos);
}

TEST(Log, CaptureTakesLinesAndRestoresThePreviousSink) {
    std::vector<std::string> outer;
    auto previous = ch::Log::setSink([&](std::string_view l) { outer.emplace_back(l); });
    {
        ch::LogCapture capture;
        ch::Log::write("配置超时");
        ch::Log::write("second line");
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"配置超时", "second line"}));
        EXPECT_TRUE(capture.contains("second"));
        EXPECT_FALSE(capture.contains("third"));
    }
    // The inner capture has ended, so this line reaches the outer sink, which got neither of the
    // two before.
    ch::Log::write("after");
    // The lambda writes to `outer` by reference, so the previous sink has to be back in place
    // before `outer` goes out of scope.
    ch::Log::setSink(std::move(previous));
    EXPECT_EQ(outer, (std::vector<std::string>{"after"}));
}

}  // namespace
