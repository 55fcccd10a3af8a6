/*
 * Converts seconds to whole microseconds, capping before rounding so that even infinity fits
 * int64_t.
 */
#include "engine/Micros.h"

#include <algorithm>
#include <cmath>

namespace ch {

int64_t toMicros(double seconds) {
    if (!(seconds > 0)) return 0;  // also NaN
    return static_cast<int64_t>(
        std::llround(std::min(seconds * 1e6, static_cast<double>(kMaxMicros))));
}

}  // namespace ch
