// The game's generated sounds, shared by every game in the process: each is synthesised the
// first time it is played (or all at once by prepareGameSounds, off the main thread).
#pragma once
#include "engine/Audio.h"
#include "outlets/AudioClipName.h"

const ch::LazyAudioClip& gameSound(AudioClipName name);
// Makes every sound now (the window calls it on a thread of its own at start).
void prepareGameSounds();
