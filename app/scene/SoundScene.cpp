#include "app/scene/SoundScene.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/Node.h"
#include "screens/PausePanel.h"
#include "screens/SoundBank.h"
#include "screens/SoundManager.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

SoundManager* buildSoundScene(ch::Node& parent, ch::AudioDevice& device, ch::Haptics* haptics) {
    ch::Node* node = parent.addChild("SoundManager");
    SoundManager* sound = node->addBehaviour<SoundManager>();
    sound->haptics = haptics;
    for (int i = 0; i < kAudioClipCount; ++i) {
        const auto name = static_cast<AudioClipName>(i);
        sound->audioClipList.push_back({name, &gameSound(name)});
    }
    sound->MergeAudio = node->addChild("MergeAudio")
                            ->addBehaviour<ch::AudioSource>(device.makePlayer(kMergeVoices));
    sound->MusicAudio =
        node->addChild("MusicAudio")->addBehaviour<ch::AudioSource>(device.makePlayer());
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

bool isMuted(const ch::Engine& engine) {
    SaveDataManger save = SaveDataManger::of(engine);
    return save.GetBool(Config::Sg_music_ispause) && save.GetBool(Config::Sg_sound_ispause);
}

bool toggleMute(ch::Engine& engine) {
    const bool mute = !isMuted(engine);
    SaveDataManger save = SaveDataManger::of(engine);
    save.SetBool(Config::Sg_music_ispause, mute);
    save.SetBool(Config::Sg_sound_ispause, mute);
    SoundManager* sound = SoundManager::instance(engine);
    if (!sound) return mute;
    // The pause pop-up holds the music while it is up and starts it again as it closes.
    UIManager* ui = UIManager::instance(engine);
    const PausePanel* pause = ui ? ui->popUp<PausePanel>() : nullptr;
    const bool paused = pause && pause->node()->activeSelf();
    if (mute)
        sound->pauseBGM();
    else if (!paused)
        sound->playBGM();
    return mute;
}
