// The sound objects of the scene: SoundManager with its merge and music players and its
// three pools, every player made by the given device, and the list of generated sounds.
#pragma once

namespace ch {
class AudioDevice;
class Engine;
class Haptics;
class Node;
}  // namespace ch
class SoundManager;

// Four players a pool: enough for a coin shower over a merge and a pop-up, few enough that
// a burst of one sound cannot drown the rest.
inline constexpr int kSoundPoolPlayers = 4;
// Merges in quick succession overlap on the merge player up to this many.
inline constexpr int kMergeVoices = 3;

// The music starts looping at once (a stored "music off" pauses it before the first frame).
SoundManager* buildSoundScene(ch::Node& parent, ch::AudioDevice& device, ch::Haptics* haptics);
