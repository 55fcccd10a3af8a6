// The date texts the save holds, both ways: the general date-time form, the short date used
// to drop a time to its day, and the fixed compact pattern "yyyyMMddHH:mm:ss".
//
// The general form is always the en-US one, "M/d/yyyy h:mm:ss tt" (for example
// "12/23/2026 1:05:09 PM"), whatever the machine's locale: a save moved between machines or
// read after a locale change must still parse. Parsing is strict; a malformed text gives no
// value and the caller decides what that means.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Calendar.h"

// A length of time, as the difference of two date-times.
struct TimeSpan {
    int64_t milliseconds = 0;
    double totalSeconds() const { return static_cast<double>(milliseconds) / 1000.0; }
    // Parts of the span, each truncated towards zero like the span itself.
    int64_t days() const { return milliseconds / 86'400'000; }
    int hours() const { return static_cast<int>(milliseconds / 3'600'000 % 24); }
    int minutes() const { return static_cast<int>(milliseconds / 60'000 % 60); }
    int seconds() const { return static_cast<int>(milliseconds / 1000 % 60); }
    bool operator==(const TimeSpan&) const = default;
};

namespace DateText {

// "M/d/yyyy h:mm:ss tt" (en-US); milliseconds are dropped.
std::string general(const ch::DateTime& t);
std::optional<ch::DateTime> parseGeneral(std::string_view text);

// "M/d/yyyy" (en-US); parses back to midnight.
std::string shortDate(const ch::DateTime& t);
std::optional<ch::DateTime> parseShortDate(std::string_view text);

// "yyyyMMddHH:mm:ss", 24-hour clock.
std::string compact(const ch::DateTime& t);
std::optional<ch::DateTime> parseCompact(std::string_view text);

}  // namespace DateText
