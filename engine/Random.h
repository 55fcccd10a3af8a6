// The one seeded random source. Our own generator and draws, so a seed replays the same
// game with any standard library.
#pragma once
#include <array>
#include <cstdint>

namespace ch {

// The seed mixer (splitmix64): advances state and answers the next well-mixed value. Seeds
// the game's source and the small private generators that must not draw from it.
uint64_t splitmix64(uint64_t& state);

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

    // The generator's whole state (xoshiro256**), to save and replay a run.
    std::array<uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void setState(const std::array<uint64_t, 4>& s) {
        for (int i = 0; i < 4; ++i) s_[i] = s[i];
    }

  private:
    uint64_t s_[4]{};
};

}  // namespace ch
