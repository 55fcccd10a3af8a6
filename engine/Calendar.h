// Local date-time and the injectable calendar (real clock, fixed, or following engine time).
#pragma once
#include <cstdint>
#include <string>
#include <optional>

namespace ch {

// A local (zone-less) date-time with second precision plus milliseconds.
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

    // Milliseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar.
    int64_t toTicksMs() const;
    static DateTime fromTicksMs(int64_t ms);
    DateTime addSeconds(double seconds) const;
    DateTime date() const;  // midnight of the same day
    int dayOfWeek() const;  // 0 = Sunday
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

// A settable clock for tests and scripted runs. When following an engine-time source,
// now() = start + (source() - sourceAtStart).
class ManualCalendar : public Calendar {
public:
    explicit ManualCalendar(DateTime start) : now_(start) {}
    DateTime now() const override { return now_; }
    void set(DateTime t) { now_ = t; }
    void advance(double seconds) { now_ = now_.addSeconds(seconds); }

private:
    DateTime now_;
};

}  // namespace ch
