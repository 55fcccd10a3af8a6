// The seeded random source: fixed sequences for a seed, exact bounds, no bias.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/Random.h"

using ch::Random;

namespace {

TEST(Random, GeneratorMatchesTheReferenceXoshiro256StarStar) {
    Random r;
    // The output is rotl(s1 * 5, 7) * 9, so s1 = 2 gives 10, 1280, 11520. The step then sets s1 to
    // 2 ^ 3 ^ 1 = 0, hence the zero that follows.
    r.setState({1, 2, 3, 4});
    EXPECT_EQ(r.nextU64(), 11520u);
    EXPECT_EQ(r.nextU64(), 0u);
    EXPECT_EQ(r.nextU64(), 1509978240u);
    EXPECT_EQ(r.nextU64(), 1215971899390074240u);
}

TEST(Random, SeedGivesAFixedSequence) {
    Random r(42);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(r.range(0, 100));
    std::vector<float> floats;
    // These draws continue the stream after the eight integers, so the expected values also depend
    // on how much of it those used up.
    for (int i = 0; i < 3; ++i) floats.push_back(r.range(0.0f, 1.0f));
    EXPECT_EQ(ints, (std::vector<int>{8, 37, 68, 92, 99, 76, 71, 85}));
    EXPECT_EQ(floats, (std::vector<float>{0.761374414f, 0.583349347f, 0.682452917f}));

    Random again(42);
    Random other(43);
    EXPECT_EQ(again.nextU64(), Random(42).nextU64());
    EXPECT_NE(Random(42).nextU64(), other.nextU64());
    // One draw was already taken, so this shows that reseeding restarts the sequence.
    again.reseed(42);
    EXPECT_EQ(again.range(0, 100), ints[0]);
}

TEST(Random, IntegerRangeIsHalfOpen) {
    Random r(7);
    struct Case {
        int a, b;
    };
    // The last case spans 4294967295 values, too many for int arithmetic on b - a. The first and
    // third can only give a.
    for (const Case c : {Case{0, 1}, Case{-3, 3}, Case{5, 6}, Case{-2147483647 - 1, 2147483647}}) {
        for (int i = 0; i < 2000; ++i) {
            const int v = r.range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
        }
    }
    EXPECT_EQ(r.range(5, 5), 5);  // empty range answers a
    EXPECT_EQ(r.range(9, 2), 9);
}

TEST(Random, IntegerRangeIsUniform) {
    Random r(2024);
    std::array<int, 6> counts{};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[static_cast<size_t>(r.range(0, 6))];
    // Each count has mean 10000 and standard deviation sqrt(60000 * 1/6 * 5/6), about 91. The
    // fixed seed makes the outcome repeatable.
    for (int c : counts) EXPECT_NEAR(c, n / 6, 400);  // about 4.5 standard deviations
}

TEST(Random, DecimalRangeIsClosedAndReachesBothEnds) {
    Random r(3);
    double sum = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const float v = r.range(0.1f, 0.3f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.3f);
        sum += v;
    }
    EXPECT_NEAR(sum / n, 0.2, 0.001);
    // Both ends are reached: states whose next output is all zeros / all ones.
    Random ends;
    ends.setState({0, 0, 0, 0});
    EXPECT_EQ(ends.range(2.0f, 5.0f), 2.0f);
    // s1 * 5 wraps to 0x8ee38e38e38e38e3, rotating by 7 gives 0x71c71c71c71c71c7, and times 9 that
    // is 64 one bits. Drawing advances the state, so it is set again before each check.
    ends.setState({0, 0x4fc71c71c71c71c7ull, 0, 0});
    EXPECT_EQ(ends.range(2.0f, 5.0f), 5.0f);
    ends.setState({0, 0x4fc71c71c71c71c7ull, 0, 0});
    EXPECT_EQ(ends.range(0.1f, 0.3f), 0.3f);
    ends.setState({0, 0x4fc71c71c71c71c7ull, 0, 0});
    EXPECT_EQ(ends.range(-1.0, 1.0), 1.0);
    EXPECT_EQ(r.range(4.0f, 4.0f), 4.0f);
}

}  // namespace
