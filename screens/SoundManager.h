// The game's music and short sounds. Short sounds go to the first free player of one of
// three pools (interface, game, gold), so several overlap and a sound finding its pool busy
// is dropped; merges cycle through three rising chimes on a player of their own. The stored
// switches "music_ispause" and "sound_ispause" silence music and sounds.
#pragma once
#include <vector>

#include "engine/Audio.h"
#include "engine/Haptics.h"
#include "engine/OneInstance.h"
#include "outlets/AudioClipName.h"
#include "outlets/GameOutlets.h"

namespace ch {
class AudioSource;
class Node;
}  // namespace ch

struct AudioClipItem {
    AudioClipName name = AudioClipName::Puzzle_Merge_1;
    const ch::LazyAudioClip* audio = nullptr;  // made when first played
};

class SoundManager : public ch::OneInstance<SoundManager, "SoundManager">, public SoundOutlet {
  public:
    // Set with the scene.
    std::vector<AudioClipItem> audioClipList;
    ch::AudioSource* MergeAudio = nullptr;
    ch::AudioSource* MusicAudio = nullptr;
    ch::Node* UIGroup = nullptr;
    ch::Node* GameGroup = nullptr;
    ch::Node* goldGroup = nullptr;
    ch::Haptics* haptics = nullptr;  // the device's; none: no tap

    // Built before the first frame from the players inside each group, in order.
    std::vector<ch::AudioSource*> UIAudioSourceList, GameAudioSourceList, GoldAudioSourceList;
    int mergeCount = 0;  // the next merge sound, 0..2

    void start() override;

    void playUISound(AudioClipName name) override;
    void playGameSound(AudioClipName name) override;
    void playGoldSound() override;
    void playMergeSound() override;
    void playBGM();
    void pauseBGM();
    // The sound of the first item of audioClipList with this name; nullptr when none has it.
    const ch::AudioClip* getAudioClip(AudioClipName name) const;

    // The light tap of the button companions (given whatever the sound switch says).
    void hapticSelection();

  private:
    void playOnPool(const std::vector<ch::AudioSource*>& pool, AudioClipName name);
};

// Button companions: attached to a node with a button, each adds a press handler before
// the first frame (nothing when the node has no button).
// Button_Sound_Vib: the click sound and a haptic tap.
class Button_Sound_Vib : public ch::Behaviour {
  public:
    void start() override;
};
// Button_Onlyvib: the haptic tap only.
class Button_Onlyvib : public ch::Behaviour {
  public:
    void start() override;
};
