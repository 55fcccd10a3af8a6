// The generated sounds: every name has a clip that is audible, unclipped and ends on
// silence; the sounds that must tell apart do (merge chimes rise, a boom is low, a knife is
// high); the background tune loops without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "screens/SoundSynth.h"

namespace {

int peak(const ch::AudioClip& c, size_t from = 0, size_t to = SIZE_MAX) {
    int m = 0;
    const size_t end = std::min(to, c.samples.size());
    for (size_t i = from; i < end; ++i) m = std::max(m, std::abs(static_cast<int>(c.samples[i])));
    return m;
}

// Sign changes per second over [from, to) seconds: twice the main frequency for a tone.
double crossingsPerSecond(const ch::AudioClip& c, double from, double to) {
    const auto a = static_cast<size_t>(from * c.sampleRate);
    const auto b = std::min(c.samples.size(), static_cast<size_t>(to * c.sampleRate));
    int n = 0;
    for (size_t i = a + 1; i < b; ++i)
        if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) ++n;
    return n / (static_cast<double>(b - a) / c.sampleRate);
}

TEST(SoundSynth, EveryNameHasAnAudibleCleanClipOfItsOwn) {
    const std::vector<ch::AudioClip> clips = synthesizeAllSounds();
    ASSERT_EQ(clips.size(), static_cast<size_t>(kAudioClipCount));
    std::set<std::vector<int16_t>> distinct;
    for (int i = 0; i < kAudioClipCount; ++i) {
        const ch::AudioClip& c = clips[static_cast<size_t>(i)];
        const auto name = static_cast<AudioClipName>(i);
        SCOPED_TRACE(std::string(audioClipText(name)));
        EXPECT_EQ(c.name, audioClipText(name));
        EXPECT_GT(c.seconds(), 0.04);
        EXPECT_LE(c.seconds(), name == AudioClipName::Puzzle_BG ? 10.0 : 1.6);
        EXPECT_GT(peak(c), 32767 / 4) << "too quiet";
        EXPECT_LT(peak(c), 32767) << "clipped";
        // No click at the end: the last few milliseconds are close to silence.
        EXPECT_LT(peak(c, c.samples.size() - 40), 32767 / 50);
        distinct.insert(c.samples);
    }
    EXPECT_EQ(distinct.size(), clips.size()) << "two names share a sound";
}

TEST(SoundSynth, MergeChimesRiseAndTheBoomSitsBelowTheKnife) {
    const double m1 = crossingsPerSecond(synthesizeSound(AudioClipName::Puzzle_Merge_1), 0.05, 0.2);
    const double m2 = crossingsPerSecond(synthesizeSound(AudioClipName::Puzzle_Merge_2), 0.05, 0.2);
    const double m3 = crossingsPerSecond(synthesizeSound(AudioClipName::Puzzle_Merge_3), 0.05, 0.2);
    EXPECT_LT(m1 * 1.1, m2);
    EXPECT_LT(m2 * 1.1, m3);
    const double boom = crossingsPerSecond(synthesizeSound(AudioClipName::Puzzle_Boom), 0, 0.5);
    const double knife = crossingsPerSecond(synthesizeSound(AudioClipName::Puzzle_Knife), 0, 0.2);
    EXPECT_LT(boom * 4, knife);
}

TEST(SoundSynth, TheBackgroundTuneLoopsWithoutASeam) {
    const ch::AudioClip bg = synthesizeSound(AudioClipName::Puzzle_BG);
    EXPECT_NEAR(bg.seconds(), 8.0, 0.001);
    EXPECT_LT(std::abs(static_cast<int>(bg.samples.front())), 200);
    EXPECT_LT(std::abs(static_cast<int>(bg.samples.back())), 200);
    // It plays all the way through: no bar of it is silent.
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_GT(peak(bg, static_cast<size_t>(bar * 2 * bg.sampleRate),
                       static_cast<size_t>((bar * 2 + 2) * bg.sampleRate)),
                  32767 / 8)
            << bar;
}

}  // namespace
