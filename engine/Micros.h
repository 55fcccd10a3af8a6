// Engine time is integer microseconds. Seconds become microseconds here only: rounded to the
// nearest one, negative and NaN as 0, and held at about 31 years (1e15) so that no sum of
// delays, durations or frame times overflows.
#pragma once
#include <cstdint>

namespace ch {

inline constexpr int64_t kMaxMicros = 1'000'000'000'000'000;

int64_t toMicros(double seconds);
inline double toSeconds(int64_t micros) {
    return static_cast<double>(micros) / 1e6;
}

}  // namespace ch
