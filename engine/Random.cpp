/*
 * Produces repeatable random numbers from a 64-bit seed. Reseeding expands the seed into four
 * state words, and each range function draws from that state through nextU64. The same seed and
 * the same order of calls therefore give the same results.
 */
#include "engine/Random.h"

#include <algorithm>

namespace ch {

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {
uint64_t rotl(uint64_t x, int k) {
    // k must be 1 to 63, since a shift by 64 is undefined.
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(uint64_t seed) {
    uint64_t sm = seed;
    // Successive outputs differ, so the four words cannot all be zero, a state the generator would
    // never leave.
    for (auto& s : s_) s = splitmix64(sm);
}

// xoshiro256**
uint64_t Random::nextU64() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int a, int b) {
    // The result lies in a to b - 1; an empty range answers a without using up a draw.
    if (b <= a) return a;
    // Widened first, as b - a can overflow int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Multiply-shift with rejection of the biased low part (no modulo bias).
    unsigned __int128 m = static_cast<unsigned __int128>(nextU64()) * span;
    auto low = static_cast<uint64_t>(m);
    if (low < span) {
        // This is 2^64 mod span: for span 10 it is 6, so low parts 0 to 5 are drawn again.
        const uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            m = static_cast<unsigned __int128>(nextU64()) * span;
            low = static_cast<uint64_t>(m);
        }
    }
    return static_cast<int>(a + static_cast<int64_t>(m >> 64));
}

float Random::range(float a, float b) {
    // 24 random bits over 2^24 - 1 reaches both ends exactly.
    const float u = static_cast<float>(nextU64() >> 40) / 16777215.0f;
    const float v = a + (b - a) * u;
    // Rounding may step past an end, and the ends may come in either order.
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

double Random::range(double a, double b) {
    // The shift leaves 53 bits, which double holds exactly; the divisor is 2^53 - 1, so both ends
    // can occur.
    const double u = static_cast<double>(nextU64() >> 11) / 9007199254740991.0;
    const double v = a + (b - a) * u;
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

}  // namespace ch
