// The mute (the M key, and the mute control): the music and the sounds off together and back
// on together, kept as the pause pop-up's switches; under the pause pop-up the music waits
// for it to close. A silent game (headless) never makes the tune it would loop.
#include <gtest/gtest.h>

#include "app/scene/Game.h"
#include "app/scene/SoundScene.h"
#include "engine/AudioSource.h"
#include "screens/Mute.h"
#include "screens/PausePanel.h"
#include "screens/SoundManager.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

TEST(Mute, TurnsTheMusicAndTheSoundsOffTogetherAndBack) {
    ch::MemoryStore store;
    Game game(&store, 1);
    game.tick(Game::kFrame);
    SoundManager& sound = game.soundManager();
    ch::AudioPlayer& music = sound.MusicAudio->player();
    ASSERT_TRUE(music.isPlaying());
    ASSERT_NE(music.clip(), nullptr);
    EXPECT_TRUE(music.clip()->samples.empty()) << "a device nobody hears gets no tune made";
    EXPECT_TRUE(screens::toggleMute(game.engine()));
    EXPECT_TRUE(screens::isMuted(game.engine()));
    EXPECT_FALSE(music.isPlaying());
    sound.playUISound(AudioClipName::Puzzle_Button);
    EXPECT_FALSE(sound.UIAudioSourceList[0]->player().isPlaying()) << "the sounds are off too";
    EXPECT_FALSE(screens::toggleMute(game.engine()));
    EXPECT_TRUE(music.isPlaying());
    sound.playUISound(AudioClipName::Puzzle_Button);
    EXPECT_TRUE(sound.UIAudioSourceList[0]->player().isPlaying());

    // Only the music off: muting turns the sounds off as well, it does not bring music back.
    SaveDataManger save = SaveDataManger::of(game.engine());
    save.SetBool(Config::Sg_music_ispause, true);
    EXPECT_TRUE(screens::toggleMute(game.engine()));
    EXPECT_TRUE(save.GetBool(Config::Sg_music_ispause));
    EXPECT_TRUE(save.GetBool(Config::Sg_sound_ispause));
}

TEST(Mute, UnderThePausePopUpTheMusicWaitsForItToClose) {
    ch::MemoryStore store;
    SaveDataManger{store}.SetBool(Config::Sg_new_user, true);
    GameOptions go;
    go.screens = true;
    Game game(&store, std::move(go));
    for (int i = 0; i < 300 && !game.loaded(); ++i) game.tick(Game::kFrame);
    game.startLevel(5);
    game.tapToPlay();
    game.screens().ui->open<PausePanel>();
    game.tick(Game::kFrame);
    ch::AudioPlayer& music = game.soundManager().MusicAudio->player();
    EXPECT_FALSE(music.isPlaying()) << "the pause pop-up holds the music";
    screens::toggleMute(game.engine());
    EXPECT_FALSE(screens::toggleMute(game.engine()));
    EXPECT_FALSE(music.isPlaying()) << "unmuted, but the pop-up is still up";
}

}  // namespace
