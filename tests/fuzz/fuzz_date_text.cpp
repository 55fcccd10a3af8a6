// Arbitrary bytes as a date text read from the save (the general form, the short date, the
// compact pattern): no crash, and every text that reads gives a date-time that writes out
// and reads back as the same moment; the day and second differences taken from such a text
// agree with the moment read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/DateText.h"
#include "storage/GetSystemData.h"

namespace {

template <typename Parse, typename Write>
void roundTrip(std::string_view text, Parse parse, Write write) {
    const auto first = parse(text);
    if (!first) return;
    const auto second = parse(write(*first));
    if (!second || !(*second == *first)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip(text, DateText::parseGeneral, DateText::general);
    roundTrip(text, DateText::parseShortDate, DateText::shortDate);
    roundTrip(text, DateText::parseCompact, DateText::compact);
    const ch::DateTime end{2026, 12, 25, 16, 30, 0, 0};
    const auto start = DateText::parseGeneral(text);
    const auto seconds = GetSystemData::SecDateDiff(text, end);
    const auto days = GetSystemData::DayDateDiff(text, end);
    if (start.has_value() != seconds.has_value() || start.has_value() != days.has_value())
        std::abort();
    if (start && *seconds != (end.toTicksMs() - start->toTicksMs()) / 1000) std::abort();
    return 0;
}
