// Local date-time and the injectable calendar (real clock, fixed, or following engine time).
#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ch {

// A local (zone-less) date-time with second precision plus milliseconds. Fields out of range
// (month 13, day 32, hour 25) are carried over when converted to ticks.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

    // Milliseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar.
    int64_t toTicksMs() const;
    static DateTime fromTicksMs(int64_t ms);
    DateTime addSeconds(double seconds) const;
    DateTime date() const;  // midnight of the same day
    int dayOfWeek() const;  // 0 = Sunday
    DateTime normalized() const { return fromTicksMs(toTicksMs()); }
    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);
    auto operator<=>(const DateTime& o) const { return toTicksMs() <=> o.toTicksMs(); }
    bool operator==(const DateTime& o) const { return toTicksMs() == o.toTicksMs(); }
};

class Calendar {
  public:
    virtual ~Calendar() = default;
    virtual DateTime now() const = 0;
};

// The machine's local clock.
class SystemCalendar : public Calendar {
  public:
    DateTime now() const override;
};

// A settable clock for tests: stands still until set or advanced.
class ManualCalendar : public Calendar {
  public:
    explicit ManualCalendar(DateTime start) : now_(start) {}
    DateTime now() const override { return now_; }
    void set(DateTime t) { now_ = t; }
    void advance(double seconds) { now_ = now_.addSeconds(seconds); }

  private:
    DateTime now_;
};

// A clock that follows a seconds source (the engine's time), so headless runs on the virtual
// clock see hours and days pass: now() = start + (source() - source at start).
class EngineCalendar : public Calendar {
  public:
    EngineCalendar(std::function<double()> seconds, DateTime start);
    DateTime now() const override;
    void set(DateTime t);  // jump: now() answers t at once, then follows the source again
    void advance(double seconds) { offset_ += seconds; }

  private:
    std::function<double()> seconds_;
    DateTime start_;
    double sourceAtStart_ = 0;
    double offset_ = 0;
};

}  // namespace ch
