/*
 * Holds one lazy clip per sound in a single list that playing and preparing share.
 */
#include "screens/SoundBank.h"

#include <memory>
#include <vector>

#include "screens/SoundSynth.h"

namespace {

using Bank = std::vector<std::unique_ptr<ch::LazyAudioClip>>;

const Bank& bank() {
    // A local static is initialised once even when two threads arrive together, as the preparing
    // thread and the game may.
    static const Bank clips = [] {
        Bank v;
        for (int i = 0; i < kAudioClipCount; ++i)
            v.push_back(std::make_unique<ch::LazyAudioClip>(
                [i] { return synthesizeSound(static_cast<AudioClipName>(i)); }));
        return v;
    }();
    return clips;
}

}  // namespace

const ch::LazyAudioClip& gameSound(AudioClipName name) {
    const int i = static_cast<int>(name);
    // A value out of range falls back to clip 0.
    return *bank()[static_cast<size_t>(i >= 0 && i < kAudioClipCount ? i : 0)];
}

void prepareGameSounds() {
    for (const auto& clip : bank()) clip->get();
}
