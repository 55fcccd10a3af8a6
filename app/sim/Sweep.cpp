/*
 * Reads a sweep request into a list of values, then makes one configuration document per value.
 * parseSweep has to come first, since makeSweepDocuments takes the field and the values from its
 * result and adds the documents in the same order. Both report a failure through the error text,
 * which already names the option.
 */
#include "app/sim/Sweep.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "app/sim/ConfigFields.h"

namespace {

std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use, so end must reach the end of the text:
    // "8x" is refused. It also accepts "inf" and "nan", which isfinite turns away.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<Sweep> parseSweep(const std::string& text, std::string& error) {
    const char* form = "FIELD=FROM:TO:STEP, for example Init.interval=8:16:1";
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = fmt::format("--sweep {}: expected {}", text, form);
        return std::nullopt;
    }
    Sweep s;
    s.text = text;
    s.field = text.substr(0, eq);
    std::vector<std::string> parts;
    const std::string range = text.substr(eq + 1);
    size_t from = 0;
    for (size_t at; (at = range.find(':', from)) != std::string::npos; from = at + 1)
        parts.push_back(range.substr(from, at - from));
    parts.push_back(range.substr(from));
    if (parts.size() != 3) {
        error = fmt::format("--sweep {}: expected {}", text, form);
        return std::nullopt;
    }
    const auto lo = number(parts[0]), hi = number(parts[1]), step = number(parts[2]);
    if (!lo || !hi || !step) {
        error = fmt::format("--sweep {}: FROM, TO and STEP must be numbers ({})", text, form);
        return std::nullopt;
    }
    if (*step <= 0) {
        error = fmt::format("--sweep {}: STEP must be above 0", text);
        return std::nullopt;
    }
    if (*hi < *lo) {
        error = fmt::format("--sweep {}: TO is below FROM", text);
        return std::nullopt;
    }
    // 0:0.3:0.1 divides to just under 3, where floor alone would lose the last value; the small
    // addition brings it to 3, so 4 values.
    const double count = std::floor((*hi - *lo) / *step + 1e-9) + 1;
    // Compared as a double, so a huge count is refused before the cast to int below.
    if (count > kMostSweepValues) {
        error = fmt::format("--sweep {}: {} values, more than {}; take a larger STEP", text, count,
                            kMostSweepValues);
        return std::nullopt;
    }
    if (count < 2) {
        error = fmt::format("--sweep {}: one value only; a sweep needs two at least", text);
        return std::nullopt;
    }
    for (int i = 0; i < int(count); ++i) {
        // Rounded, so 0.1 steps give 0.3 and not 0.30000000000000004.
        s.values.push_back(std::round((*lo + i * *step) * 1e6) / 1e6);
    }
    return s;
}

bool makeSweepDocuments(Sweep& sweep, const std::string& document, std::string& error) {
    // Starts afresh, so a second call does not append to the first one's documents.
    sweep.documents.clear();
    for (double v : sweep.values) {
        std::optional<std::string> d = withField(document, sweep.field, v, error);
        if (!d) {
            error = "--sweep " + error;
            return false;
        }
        sweep.documents.push_back(std::move(*d));
    }
    return true;
}
