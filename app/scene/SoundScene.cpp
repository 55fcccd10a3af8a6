/*
 * Builds the SoundManager node with its clip list, players and pools, then starts the music as the
 * last step. The device makes each player, so the same tree serves a device that is heard and a
 * silent one.
 */
#include "app/scene/SoundScene.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/Node.h"
#include "screens/SoundBank.h"
#include "screens/SoundManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

SoundManager* buildSoundScene(ch::Node& parent, ch::AudioDevice& device, ch::Haptics* haptics) {
    ch::Node* node = parent.addChild("SoundManager");
    SoundManager* sound = node->addBehaviour<SoundManager>();
    sound->haptics = haptics;
    // Casting the counter to a clip name needs the enum's values to run from 0 to kAudioClipCount
    // - 1 without gaps. The list must be full before the music's clip is asked for by name further
    // down.
    for (int i = 0; i < kAudioClipCount; ++i) {
        const auto name = static_cast<AudioClipName>(i);
        sound->audioClipList.push_back({name, &gameSound(name)});
    }
    sound->MergeAudio = node->addChild("MergeAudio")
                            ->addBehaviour<ch::AudioSource>(device.makePlayer(kMergeVoices));
    sound->MusicAudio =
        node->addChild("MusicAudio")->addBehaviour<ch::AudioSource>(device.makePlayer());
    // Adds a group node with kSoundPoolPlayers children numbered from 0, so the UI pool holds
    // UIAudio0 to UIAudio3.
    auto pool = [&](const char* name, const char* player) {
        ch::Node* group = node->addChild(name);
        for (int i = 0; i < kSoundPoolPlayers; ++i)
            group->addChild(player + std::to_string(i))
                ->addBehaviour<ch::AudioSource>(device.makePlayer());
        return group;
    };
    sound->UIGroup = pool("UIGroup", "UIAudio");
    sound->GameGroup = pool("GameGroup", "GameAudio");
    sound->goldGroup = pool("goldGroup", "GoldAudio");
    ch::AudioPlayer& music = sound->MusicAudio->player();
    // A device that plays nothing only needs to know that a looping tune is on: the tune,
    // the longest sound to make, is made only for a device that is heard.
    static const ch::AudioClip unheardTune{
        std::string(audioClipText(AudioClipName::Puzzle_BG)), 22050, {}};
    music.setClip(device.silent() ? &unheardTune : sound->getAudioClip(AudioClipName::Puzzle_BG));
    music.setLoop(true);
    music.play();
    return sound;
}
