/*
 * Turns dates into milliseconds since 0001-01-01 and back, so that adding seconds, cutting to
 * midnight and finding the weekday become arithmetic on one number. SystemCalendar reads the
 * device's local time, while EngineCalendar moves a start date on by the seconds its source has
 * counted since, plus an offset. DateTime holds no time zone, so each day in this arithmetic has
 * 24 hours.
 */
#include "engine/Calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace ch {

namespace {
constexpr int64_t kMsPerDay = 86'400'000;

// Rounds down where plain division rounds towards zero: -1 by 12 gives -1, not 0. Negative days
// and months depend on it.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 0001-01-01 for a proleptic Gregorian date (month 1..12, any day offset).
int64_t daysFromCivil(int64_t y, int m, int64_t d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before it: 31 for April,
    // 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162 = days from 0001-01-01 to 1970-01-01; the formula counts from 1970-01-01.
    return era * 146097 + doe - 719468 + 719162;
}

void civilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days - 719162 + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so the last day of a 400-year era, 146096,
    // gives year 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year, undoing the shift in
    // daysFromCivil.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}
}  // namespace

bool DateTime::isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DateTime::daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

int64_t DateTime::toTicksMs() const {
    // Carry an out-of-range month into the year; everything else is linear.
    const int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 14 of 2023 becomes February 2024, and month 0 becomes December of the year before.
    const int64_t y = year + floorDiv(m0, 12);
    const int m = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
    const int64_t days = daysFromCivil(y, m, day);
    return days * kMsPerDay + ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 +
           millisecond;
}

DateTime DateTime::fromTicksMs(int64_t ms) {
    // Rounding down keeps the rest between 0 and one day less a millisecond, even for negative
    // input.
    const int64_t days = floorDiv(ms, kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    t.second = static_cast<int>(rest % 60);
    rest /= 60;
    t.minute = static_cast<int>(rest % 60);
    t.hour = static_cast<int>(rest / 60);
    return t;
}

DateTime DateTime::addSeconds(double seconds) const {
    return fromTicksMs(toTicksMs() + static_cast<int64_t>(std::llround(seconds * 1000.0)));
}

DateTime DateTime::date() const {
    const int64_t ticks = toTicksMs();
    return fromTicksMs(ticks - (ticks - floorDiv(ticks, kMsPerDay) * kMsPerDay));
}

int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    const int64_t days = floorDiv(toTicksMs(), kMsPerDay);
    // Sunday is 0, so day 0 gives 1. The second remainder keeps days before it in the range 0 to
    // 6.
    return static_cast<int>(((days + 1) % 7 + 7) % 7);
}

DateTime SystemCalendar::now() const {
    using namespace std::chrono;
    const auto nowPoint = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(nowPoint);
    std::tm local{};
    localtime_r(&secs, &local);
    // Taken from the same reading as the seconds, so the two belong to one moment.
    const auto ms = duration_cast<milliseconds>(nowPoint.time_since_epoch()).count() % 1000;
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    t.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return t;
}

EngineCalendar::EngineCalendar(std::function<double()> seconds, DateTime start)
    : seconds_(std::move(seconds)), start_(start), sourceAtStart_(seconds_ ? seconds_() : 0) {}

DateTime EngineCalendar::now() const {
    // Without a source the elapsed time is 0 and the clock stands still.
    const double elapsed = (seconds_ ? seconds_() : 0) - sourceAtStart_;
    return start_.addSeconds(elapsed + offset_);
}

void EngineCalendar::set(DateTime t) {
    start_ = t;
    // Read again so that seconds counted before the call are not added to the new time.
    sourceAtStart_ = seconds_ ? seconds_() : 0;
    offset_ = 0;
}

}  // namespace ch
