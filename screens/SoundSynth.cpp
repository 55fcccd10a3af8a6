#include "screens/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Frequencies of the notes used (equal temperament, A4 = 440 Hz).
double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}
constexpr int C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2, C5 = 3, D5 = 5, E5 = 7,
              G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22, C7 = 27;

enum class Wave { Sine, Triangle, Square, Bell };

// sin(2 pi c) for a phase c in cycles, 0 <= c < 1, from a table with linear steps: far
// cheaper than std::sin and far below anything audible in error.
struct SineTable {
    static constexpr int kSize = 4096;
    double v[kSize + 1];
    SineTable() {
        for (int i = 0; i <= kSize; ++i) v[i] = std::sin(2 * kPi * i / kSize);
    }
    double operator()(double cycles) const {
        const double pos = cycles * kSize;
        const auto i = static_cast<int>(pos);
        return v[i] + (v[i + 1] - v[i]) * (pos - i);
    }
};

// Phases in cycles, kept in [0, 1); a step is below one cycle (every tone is far below the
// sample rate).
void advance(double& phase, double step) {
    phase += step;
    if (phase >= 1) phase -= 1;
}

// A mono buffer of doubles that sounds are written into, then scaled to 16 bits.
class Buffer {
  public:
    explicit Buffer(double seconds) : s_(static_cast<size_t>(seconds * kSynthRate), 0.0) {}

    // A tone from `at` for `length` s: frequency glides from f0 to f1, with a short attack
    // and an exponential decay (decay = seconds to fall to about a third).
    void tone(double at, double length, double f0, double f1, double gain, Wave wave, double decay,
              double attack = 0.004) {
        static const SineTable sine;
        const size_t start = index(at), n = static_cast<size_t>(length * kSynthRate);
        const size_t attackEnd = static_cast<size_t>(attack * kSynthRate);
        const size_t tailStart = n - std::min(n, static_cast<size_t>(tail(length) * kSynthRate));
        // Decays advance by one factor a sample (no exp per sample).
        const double fall = std::exp(-1.0 / (decay * kSynthRate));
        const double fall2 = std::exp(-18.0 / kSynthRate), fall3 = std::exp(-30.0 / kSynthRate);
        double env = 1, env2 = 1, env3 = 1;
        double p1 = 0, p2 = 0, p3 = 0;  // the fundamental and two partials, in cycles
        for (size_t i = 0; i < n && start + i < s_.size(); ++i) {
            const double f = f0 + (f1 - f0) * (static_cast<double>(i) / static_cast<double>(n));
            const double step = f / kSynthRate;
            advance(p1, step);
            double v = 0;
            switch (wave) {
                case Wave::Sine:
                    v = sine(p1);
                    break;
                case Wave::Triangle:
                    v = p1 < 0.25 ? 4 * p1 : p1 < 0.75 ? 2 - 4 * p1 : 4 * p1 - 4;
                    break;
                case Wave::Square:  // softened: the odd partials up to the fifth
                    advance(p2, 3 * step);
                    advance(p3, 5 * step);
                    v = sine(p1) + sine(p2) / 3 + sine(p3) / 5;
                    break;
                case Wave::Bell:  // a struck bar: the fundamental and two bright partials
                    advance(p2, 2.76 * step);
                    advance(p3, 5.4 * step);
                    v = sine(p1) + 0.45 * sine(p2) * env2 + 0.25 * sine(p3) * env3;
                    break;
            }
            double shape = env;
            if (i < attackEnd) shape *= static_cast<double>(i) / static_cast<double>(attackEnd);
            if (i >= tailStart)
                shape *= static_cast<double>(n - i) / static_cast<double>(n - tailStart + 1);
            s_[start + i] += gain * v * shape;
            env *= fall, env2 *= fall2, env3 *= fall3;
        }
    }

    // Noise through a low-pass whose cut-off glides from c0 to c1 Hz; `swell` puts the
    // loudest point that far into the sound (0: at once).
    void noise(double at, double length, double c0, double c1, double gain, double swell,
               uint32_t seed) {
        const size_t start = index(at), n = static_cast<size_t>(length * kSynthRate);
        const size_t swellEnd = static_cast<size_t>(swell * kSynthRate);
        const double fall = std::exp(-4.0 / (std::max(0.01, length - swell) * kSynthRate));
        double low = 0, lower = 0, a = 0, env = 1;
        for (size_t i = 0; i < n && start + i < s_.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double white = static_cast<double>(seed >> 8) / (1 << 23) - 1.0;
            const double t = static_cast<double>(i) / kSynthRate;
            if (i % 32 == 0)
                a = 1 - std::exp(-2 * kPi * (c0 + (c1 - c0) * (t / length)) / kSynthRate);
            low += a * (white - low);
            lower += a * (low - lower);
            double shape = 1;
            if (i < swellEnd) {
                shape = static_cast<double>(i) / static_cast<double>(swellEnd);
            } else {
                shape = env;
                env *= fall;
            }
            s_[start + i] += gain * lower * shape * fadeOut(t, length);
        }
    }

    // Scales to a peak of `peak` of full scale and ends on silence.
    ch::AudioClip take(AudioClipName name, double peak = 0.8) const {
        double m = 1e-9;
        for (double v : s_) m = std::max(m, std::fabs(v));
        ch::AudioClip clip;
        clip.name = std::string(audioClipText(name));
        clip.sampleRate = kSynthRate;
        clip.samples.reserve(s_.size());
        for (double v : s_)
            clip.samples.push_back(static_cast<int16_t>(std::lround(v / m * peak * 32767)));
        return clip;
    }

    std::vector<double>& samples() { return s_; }

  private:
    size_t index(double at) const { return static_cast<size_t>(std::max(0.0, at) * kSynthRate); }
    static double tail(double length) { return std::min(0.01, length / 4); }
    static double fadeOut(double t, double length) {
        return t > length - tail(length) ? std::max(0.0, (length - t) / tail(length)) : 1.0;
    }
    std::vector<double> s_;
};

ch::AudioClip mergeChime(AudioClipName name, int n) {
    // Three steps up a major chord: each merge in a row sounds a little higher.
    static constexpr int kNotes[3] = {C6, E6, G6};
    Buffer b(0.45);
    const double f = note(kNotes[n]);
    b.tone(0, 0.45, f * 0.97, f, 1.0, Wave::Bell, 0.14);
    b.tone(0.0, 0.3, f * 2, f * 2, 0.15, Wave::Sine, 0.06);
    return b.take(name, 0.7);
}

ch::AudioClip arpeggio(AudioClipName name, const std::vector<int>& notes, double step, double ring,
                       Wave wave, double peak) {
    Buffer b(step * static_cast<double>(notes.size()) + ring);
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        b.tone(step * static_cast<double>(i), last ? ring + step : step * 2.5, note(notes[i]),
               note(notes[i]), 1.0, wave, last ? ring / 2.5 : step * 1.2);
    }
    return b.take(name, peak);
}

ch::AudioClip coin(AudioClipName name, int coins, double spacing) {
    Buffer b(spacing * coins + 0.3);
    for (int i = 0; i < coins; ++i) {
        const double at = spacing * i;
        const double lift = 1 + 0.03 * (i % 3);
        b.tone(at, 0.07, note(B5) * lift, note(B5) * lift, 0.6, Wave::Square, 0.05);
        b.tone(at + 0.07, 0.25, note(E6) * lift, note(E6) * lift, 0.6, Wave::Square, 0.08);
    }
    return b.take(name, 0.55);
}

ch::AudioClip backgroundTune() {
    // Four bars of two seconds: C, A minor, F, G; a soft pad, a bass note per beat and a
    // plucked pentatonic line. The loop is exactly 8 s and every note ends inside it.
    constexpr double kBar = 2.0, kBeat = 0.5;
    Buffer b(4 * kBar);
    const int chords[4][3] = {
        {C4, E4, G4}, {A4 - 12, C4, E4}, {F4 - 12, A4 - 12, C4}, {G4 - 12, B4 - 12, D4}};
    const int melody[16] = {E5, G5, A5, G5, E5, D5, C5, D5, C5, D5, E5, G5, D5, B4, C5, D5};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * kBar;
        for (int k = 0; k < 3; ++k)
            b.tone(at, kBar - 0.02, note(chords[bar][k]), note(chords[bar][k]), 0.16,
                   Wave::Triangle, 3.0, 0.25);
        for (int beat = 0; beat < 4; ++beat)
            b.tone(at + beat * kBeat, kBeat - 0.02, note(chords[bar][0] - 12),
                   note(chords[bar][0] - 12), 0.35, Wave::Sine, 0.3, 0.01);
        for (int m = 0; m < 4; ++m) {
            const int tone = melody[bar * 4 + m];
            b.tone(at + m * kBeat, kBeat - 0.02, note(tone), note(tone), 0.28, Wave::Bell, 0.18);
        }
    }
    return b.take(AudioClipName::Puzzle_BG, 0.45);
}

}  // namespace

ch::AudioClip synthesizeSound(AudioClipName name) {
    using N = AudioClipName;
    switch (name) {
        case N::Puzzle_Merge_1:
            return mergeChime(name, 0);
        case N::Puzzle_Merge_2:
            return mergeChime(name, 1);
        case N::Puzzle_Merge_3:
            return mergeChime(name, 2);
        case N::Puzzle_Reward:  // a fanfare: up the chord and a held top note
            return arpeggio(name, {C5, E5, G5, C6}, 0.09, 0.6, Wave::Square, 0.6);
        case N::Puzzle_Whoosh: {  // air rushing past: noise that opens up and closes
            Buffer b(0.45);
            b.noise(0, 0.45, 300, 3500, 1.0, 0.2, 7);
            return b.take(name, 0.6);
        }
        case N::Puzzle_BG:
            return backgroundTune();
        case N::Puzzle_Button: {  // a short tick
            Buffer b(0.06);
            b.tone(0, 0.06, 1800, 1200, 1.0, Wave::Sine, 0.012, 0.001);
            b.noise(0, 0.02, 6000, 6000, 0.4, 0, 3);
            return b.take(name, 0.5);
        }
        case N::Puzzle_Collet_coin:
            return coin(name, 1, 0.1);
        case N::Puzzle_Combo:  // three quick steps up
            return arpeggio(name, {E5, G5, C6}, 0.06, 0.2, Wave::Triangle, 0.6);
        case N::Puzzle_Lose: {  // a slow phrase falling away
            Buffer b(1.6);
            const int notes[3] = {G4, E4, C4};
            for (int i = 0; i < 3; ++i)
                b.tone(0.3 * i, i == 2 ? 1.0 : 0.45, note(notes[i]), note(notes[i]) * 0.985, 1.0,
                       Wave::Triangle, i == 2 ? 0.45 : 0.25, 0.02);
            return b.take(name, 0.65);
        }
        case N::Puzzle_PopUP: {  // a bubble's pop: a quick upward sweep
            Buffer b(0.14);
            b.tone(0, 0.14, 280, 950, 1.0, Wave::Sine, 0.05, 0.002);
            return b.take(name, 0.6);
        }
        case N::Puzzle_SkillOnClick: {  // a sparkle
            Buffer b(0.35);
            b.tone(0, 0.2, note(C7), note(C7), 0.5, Wave::Bell, 0.05);
            b.tone(0.05, 0.3, note(G6), note(G6), 0.5, Wave::Bell, 0.08);
            b.noise(0, 0.3, 8000, 9000, 0.15, 0.05, 11);
            return b.take(name, 0.55);
        }
        case N::Puzzle_Knife: {  // a blade's swish with a metal ring
            Buffer b(0.4);
            b.noise(0, 0.22, 2500, 9000, 1.0, 0.12, 5);
            b.tone(0.12, 0.28, 2600, 2600, 0.25, Wave::Sine, 0.09);
            b.tone(0.12, 0.28, 3900, 3900, 0.15, Wave::Sine, 0.06);
            return b.take(name, 0.6);
        }
        case N::Puzzle_UP: {  // the screen sliding in: a rising sweep
            Buffer b(0.3);
            b.tone(0, 0.3, 220, 660, 0.8, Wave::Triangle, 0.18, 0.02);
            b.noise(0, 0.3, 500, 2500, 0.3, 0.15, 9);
            return b.take(name, 0.5);
        }
        case N::Puzzle_Ad_coin:  // a shower of coins
            return coin(name, 5, 0.08);
        case N::Puzzle_DailyReward:  // a bright chime run
            return arpeggio(name, {C6, E6, G6, C7}, 0.08, 0.5, Wave::Bell, 0.6);
        case N::Puzzle_Revive: {  // rising back up to a shining chord
            Buffer b(1.0);
            b.tone(0, 0.45, note(C4), note(C5), 0.6, Wave::Triangle, 0.4, 0.02);
            for (int t : {C5, E5, G5}) b.tone(0.4, 0.6, note(t), note(t), 0.4, Wave::Bell, 0.25);
            return b.take(name, 0.65);
        }
        case N::Puzzle_TapToPlay:  // ding-ding
            return arpeggio(name, {G5, C6}, 0.1, 0.3, Wave::Bell, 0.6);
        case N::Puzzle_WoodDrop: {  // a hollow knock
            Buffer b(0.25);
            b.tone(0, 0.25, 210, 160, 1.0, Wave::Sine, 0.05, 0.001);
            b.tone(0, 0.1, 620, 560, 0.3, Wave::Sine, 0.02, 0.001);
            b.noise(0, 0.03, 3000, 1500, 0.4, 0, 13);
            return b.take(name, 0.7);
        }
        case N::Puzzle_GameOver_fraction:  // two soft notes down
            return arpeggio(name, {E5, C5}, 0.18, 0.4, Wave::Triangle, 0.5);
        case N::Puzzle_PackageUnlockPuzzle: {  // a latch and a chime
            Buffer b(0.5);
            b.noise(0, 0.03, 4000, 2000, 0.6, 0, 17);
            b.tone(0.05, 0.45, note(E6), note(E6), 0.7, Wave::Bell, 0.15);
            return b.take(name, 0.6);
        }
        case N::Puzzle_PackageFinishPuzzle:
            return arpeggio(name, {G5, C6, E6, G6}, 0.08, 0.6, Wave::Bell, 0.6);
        case N::Puzzle_Packagemove: {  // a page sliding by
            Buffer b(0.25);
            b.noise(0, 0.25, 1500, 4000, 1.0, 0.1, 19);
            return b.take(name, 0.4);
        }
        case N::Puzzle_DailyBonusDialogBox: {  // a pop and a chime
            Buffer b(0.5);
            b.tone(0, 0.12, 300, 900, 0.8, Wave::Sine, 0.05, 0.002);
            b.tone(0.1, 0.4, note(C6), note(C6), 0.6, Wave::Bell, 0.14);
            return b.take(name, 0.6);
        }
        case N::Puzzle_Boom: {  // a low blast with a falling thump
            Buffer b(0.9);
            b.noise(0, 0.9, 900, 120, 1.0, 0.01, 23);
            b.tone(0, 0.6, 95, 40, 0.9, Wave::Sine, 0.18, 0.002);
            return b.take(name, 0.8);
        }
    }
    return {};
}

std::vector<ch::AudioClip> synthesizeAllSounds() {
    std::vector<ch::AudioClip> clips;
    for (int i = 0; i < kAudioClipCount; ++i)
        clips.push_back(synthesizeSound(static_cast<AudioClipName>(i)));
    return clips;
}
