/*
 * Writes date-times in three fixed text forms and reads them back. Each writer prints from a
 * normalised copy; each reader moves a cursor through the text and gives a value only when the
 * whole text matched and its ranges hold. None of the forms carries milliseconds, so a round trip
 * loses them.
 */
#include "storage/DateText.h"

#include <fmt/format.h>

namespace DateText {

namespace {

// A cursor over the text; every read either consumes exactly what it expects or fails.
struct Reader {
    std::string_view text;
    // Never passes text.size(), which keeps substr in literal() from throwing.
    size_t pos = 0;

    // Between minDigits and maxDigits decimal digits.
    bool number(int minDigits, int maxDigits, int& out) {
        // Stops at maxDigits, so in "123/" a two-digit read takes 12 and the following
        // literal("/") fails on the 3. At most four digits are asked for, so value can't overflow.
        int n = 0, value = 0;
        while (n < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        out = value;
        return n >= minDigits;
    }
    bool literal(std::string_view s) {
        // A mismatch leaves pos alone, which lets parseGeneral try "PM" and then "AM" at the same
        // place.
        if (text.substr(pos, s.size()) != s) return false;
        pos += s.size();
        return true;
    }
    bool done() const { return pos == text.size(); }
};

// The month is checked before daysInMonth is called with it.
bool validDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= ch::DateTime::daysInMonth(year, month);
}

bool readShortDate(Reader& r, ch::DateTime& t) {
    // The && chain runs left to right, so the reads follow the order of the text.
    return r.number(1, 2, t.month) && r.literal("/") && r.number(1, 2, t.day) && r.literal("/") &&
           r.number(4, 4, t.year) && validDate(t.year, t.month, t.day);
}

}  // namespace

// en-US general date-time form, "M/d/yyyy h:mm:ss tt": hours 12, 1 .. 11 with AM or PM.
std::string general(const ch::DateTime& t) {
    ch::DateTime n = t.normalized();
    // Hours 0 and 12 both print as 12, and 13 prints as 1.
    int h12 = n.hour % 12 == 0 ? 12 : n.hour % 12;
    return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", n.month, n.day, n.year, h12, n.minute,
                       n.second, n.hour < 12 ? "AM" : "PM");
}

// Reads exactly the en-US general form written above.
std::optional<ch::DateTime> parseGeneral(std::string_view text) {
    Reader r{text};
    ch::DateTime t;
    int h12 = 0;
    if (!readShortDate(r, t) || !r.literal(" ") || !r.number(1, 2, h12) || !r.literal(":") ||
        !r.number(2, 2, t.minute) || !r.literal(":") || !r.number(2, 2, t.second) ||
        !r.literal(" "))
        return std::nullopt;
    bool pm = false;
    if (r.literal("PM"))
        pm = true;
    else if (!r.literal("AM"))
        return std::nullopt;
    if (!r.done() || h12 < 1 || h12 > 12 || t.minute > 59 || t.second > 59) return std::nullopt;
    // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
    t.hour = h12 % 12 + (pm ? 12 : 0);
    return t;
}

std::string shortDate(const ch::DateTime& t) {
    ch::DateTime n = t.normalized();
    return fmt::format("{}/{}/{:04}", n.month, n.day, n.year);
}

std::optional<ch::DateTime> parseShortDate(std::string_view text) {
    Reader r{text};
    ch::DateTime t;
    if (!readShortDate(r, t) || !r.done()) return std::nullopt;
    return t;
}

std::string compact(const ch::DateTime& t) {
    ch::DateTime n = t.normalized();
    // 1:05:09 PM on 12/23/2026 gives "2026122313:05:09".
    return fmt::format("{:04}{:02}{:02}{:02}:{:02}:{:02}", n.year, n.month, n.day, n.hour, n.minute,
                       n.second);
}

std::optional<ch::DateTime> parseCompact(std::string_view text) {
    Reader r{text};
    ch::DateTime t;
    // Day and hour touch without a separator, so only the fixed widths split them.
    if (!r.number(4, 4, t.year) || !r.number(2, 2, t.month) || !r.number(2, 2, t.day) ||
        !r.number(2, 2, t.hour) || !r.literal(":") || !r.number(2, 2, t.minute) ||
        !r.literal(":") || !r.number(2, 2, t.second) || !r.done())
        return std::nullopt;
    if (!validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

}  // namespace DateText
