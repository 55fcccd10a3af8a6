// The game's sounds, made by code at start-up (no sound files ship): a rising chime for
// each of the three merge sounds, a coin, a whoosh, a knife's swish, a boom, a button click,
// a pop-up's pop, a falling phrase for a lost game, a rising one for a revive, a fanfare
// for rewards and the rest, and a short background tune that loops without a seam. Each
// is deterministic, so every start sounds the same.
#pragma once
#include <vector>

#include "engine/Audio.h"
#include "outlets/AudioClipName.h"

// Enough for every sound here (nothing above 10 kHz) at half the work of 44.1 kHz.
inline constexpr int kSynthRate = 22050;

// The clip of one sound, named by its AudioClipName text. Puzzle_BG is the background tune.
ch::AudioClip synthesizeSound(AudioClipName name);
// All of them, in the order of AudioClipName.
std::vector<ch::AudioClip> synthesizeAllSounds();
