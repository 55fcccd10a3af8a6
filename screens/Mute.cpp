/*
 * Treats the two stored switches as one state and brings the background music in line with it. The
 * save is written before the music is touched, so the choice is kept even when there is no
 * SoundManager.
 */
#include "screens/Mute.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "screens/PausePanel.h"
#include "screens/SoundManager.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace screens {

bool isMuted(const ch::Engine& engine) {
    SaveDataManger save = SaveDataManger::of(engine);
    return save.GetBool(Config::Sg_music_ispause) && save.GetBool(Config::Sg_sound_ispause);
}

// With only one of the two switches off isMuted is false, so the first call turns both off and the
// next turns both on.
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

}  // namespace screens
