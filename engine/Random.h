// The one seeded random source. Our own generator and draws, so a seed replays the same
// game with any standard library.
#pragma once
#include <cstdint>

namespace ch {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t nextU64();
    // Integer uniformly from [a, b); answers a when b <= a.
    int range(int a, int b);
    // Decimal uniformly from [a, b], both ends included.
    float range(float a, float b);
    double range(double a, double b);

  private:
    uint64_t s_[4]{};
};

}  // namespace ch
