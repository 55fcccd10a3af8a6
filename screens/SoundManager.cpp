/*
 * Routes sound requests to audio players, checking the stored switches at each request. start()
 * collects the pools from the scene groups, so pooled sounds are dropped until it has run. Pool
 * players are interchangeable: each gets its clip just before it plays. Music has its own player,
 * which is paused and resumed rather than restarted, and the button companions at the end reach
 * the manager through its instance.
 */
#include "screens/SoundManager.h"

#include "engine/AudioSource.h"
#include "engine/Node.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {

std::vector<ch::AudioSource*> playersIn(ch::Node* group) {
    std::vector<ch::AudioSource*> players;
    if (!group) return players;
    // Looks at direct children only and skips those without an AudioSource; the pool's size is the
    // number of sounds that can overlap.
    for (size_t i = 0; i < group->childCount(); ++i)
        if (auto* source = group->child(i)->getBehaviour<ch::AudioSource>())
            players.push_back(source);
    return players;
}

bool soundsOff(const ch::Engine& e) {
    return SaveDataManger::of(e).GetBool(Config::Sg_sound_ispause);
}

}  // namespace

void SoundManager::start() {
    UIAudioSourceList = playersIn(UIGroup);
    GameAudioSourceList = playersIn(GameGroup);
    GoldAudioSourceList = playersIn(goldGroup);
    // Covers music that is already playing when the scene starts with the switch set.
    if (MusicAudio && SaveDataManger::of(engine()).GetBool(Config::Sg_music_ispause))
        MusicAudio->player().pause();
}

void SoundManager::playOnPool(const std::vector<ch::AudioSource*>& pool, AudioClipName name) {
    if (soundsOff(engine())) return;
    for (ch::AudioSource* source : pool) {
        if (source->player().isPlaying()) continue;
        source->player().setClip(getAudioClip(name));
        source->player().play();
        return;
    }
    // Every player is busy: this sound is dropped.
}

void SoundManager::playUISound(AudioClipName name) {
    playOnPool(UIAudioSourceList, name);
}

void SoundManager::playGameSound(AudioClipName name) {
    playOnPool(GameAudioSourceList, name);
}

void SoundManager::playGoldSound() {
    playOnPool(GoldAudioSourceList, AudioClipName::Puzzle_Collet_coin);
}

// The count goes 0, 1, 2, 0 and indexes kMerges directly, so it must stay within 0..2. It stands
// still while sounds are off, but moves on when there is no merge player.
void SoundManager::playMergeSound() {
    if (soundsOff(engine())) return;
    static constexpr AudioClipName kMerges[3] = {AudioClipName::Puzzle_Merge_1,
                                                 AudioClipName::Puzzle_Merge_2,
                                                 AudioClipName::Puzzle_Merge_3};
    if (MergeAudio) MergeAudio->player().playOneShot(getAudioClip(kMerges[mergeCount]));
    mergeCount = (mergeCount + 1) % 3;
}

void SoundManager::playBGM() {
    // The stored switch is read here, so when music is turned back on it has to be cleared before
    // this call.
    if (!MusicAudio || SaveDataManger::of(engine()).GetBool(Config::Sg_music_ispause)) return;
    ch::AudioPlayer& music = MusicAudio->player();
    if (music.isPlaying()) return;
    // Carry on where it was paused; a player that never started starts from the top.
    music.unPause();
    if (!music.isPlaying()) music.play();
}

void SoundManager::pauseBGM() {
    if (MusicAudio) MusicAudio->player().pause();
}

const ch::AudioClip* SoundManager::getAudioClip(AudioClipName name) const {
    // The first item with the name decides: if it has no audio the result is nullptr, even when a
    // later item shares the name. get() makes the clip if nothing has asked for it yet.
    for (const AudioClipItem& item : audioClipList)
        if (item.name == name) return item.audio ? &item.audio->get() : nullptr;
    return nullptr;
}

void SoundManager::hapticSelection() {
    if (haptics) haptics->selection();
}

void Button_Sound_Vib::start() {
    ch::ButtonPart* button = node()->button();
    if (!button) return;
    // The handler captures the engine, not this companion, and looks the manager up at each press,
    // so a press without a manager does nothing.
    ch::Engine* engine = &this->engine();
    button->onClick.push_back([engine] {
        if (SoundManager* sound = SoundManager::instance(*engine)) {
            sound->playUISound(AudioClipName::Puzzle_Button);
            sound->hapticSelection();
        }
    });
}

void Button_Onlyvib::start() {
    ch::ButtonPart* button = node()->button();
    if (!button) return;
    ch::Engine* engine = &this->engine();
    button->onClick.push_back([engine] {
        if (SoundManager* sound = SoundManager::instance(*engine)) sound->hapticSelection();
    });
}
