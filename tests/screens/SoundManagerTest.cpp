// SoundManager over players that write down what they are asked: the pools and their
// dropped sounds, the merge cycle, the two stored switches, names without a sound, and the
// button companions' click and haptic tap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "screens/SoundBank.h"
#include "screens/SoundManager.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

// A player that is busy from play() until finish() and logs every call with its name.
struct Log {
    std::vector<std::string> lines;
};

class RecordingPlayer : public ch::AudioPlayer {
  public:
    RecordingPlayer(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    void setClip(const ch::AudioClip* clip) override { clip_ = clip; }
    const ch::AudioClip* clip() const override { return clip_; }
    void setLoop(bool) override {}
    void play() override {
        playing_ = clip_ != nullptr;
        paused_ = false;
        log_->lines.push_back(name_ + " play " + (clip_ ? clip_->name : "silence"));
    }
    void playOneShot(const ch::AudioClip* clip) override {
        log_->lines.push_back(name_ + " oneshot " + (clip ? clip->name : "silence"));
    }
    void pause() override {
        paused_ = true;
        log_->lines.push_back(name_ + " pause");
    }
    void unPause() override { paused_ = false; }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_ && !paused_; }
    void finish() { playing_ = false; }

  private:
    Log* log_;
    std::string name_;
    const ch::AudioClip* clip_ = nullptr;
    bool playing_ = false, paused_ = false;
};

class FakeHaptics : public ch::Haptics {
  public:
    void selection() override { ++taps; }
    int taps = 0;
};

class SoundManagerTest : public ::testing::Test {
  protected:
    // Builds the manager as the scene does: four players in each pool; "first" plays the
    // music as the scene starts it.
    void build(bool musicOff = false, bool soundOff = false) {
        save_.SetBool(Config::Sg_music_ispause, musicOff);
        save_.SetBool(Config::Sg_sound_ispause, soundOff);
        SaveDataManger::give(engine_, &store_);
        ch::Node* node = engine_.root().addChild("SoundManager");
        sound_ = node->addBehaviour<SoundManager>();
        auto player = [&](ch::Node* parent, const std::string& name) {
            auto p = std::make_unique<RecordingPlayer>(&log_, name);
            players_.push_back(p.get());
            return parent->addChild(name)->addBehaviour<ch::AudioSource>(std::move(p));
        };
        sound_->MergeAudio = player(node, "merge");
        sound_->MusicAudio = player(node, "music");
        sound_->MusicAudio->player().setClip(&gameSound(AudioClipName::Puzzle_BG).get());
        sound_->MusicAudio->player().play();
        for (auto [group, prefix] :
             {std::pair{&sound_->UIGroup, "ui"}, std::pair{&sound_->GameGroup, "game"},
              std::pair{&sound_->goldGroup, "gold"}}) {
            *group = node->addChild(std::string(prefix) + "Group");
            for (int i = 0; i < 4; ++i) player(*group, prefix + std::to_string(i));
        }
        // Every name but the revive has its sound.
        for (int i = 0; i < kAudioClipCount; ++i)
            if (static_cast<AudioClipName>(i) != AudioClipName::Puzzle_Revive)
                sound_->audioClipList.push_back(
                    {static_cast<AudioClipName>(i), &gameSound(static_cast<AudioClipName>(i))});
        sound_->haptics = &haptics_;
        engine_.tick(1.0 / 60);  // start: the pools are collected
        log_.lines.clear();
    }
    RecordingPlayer* named(const std::string& name) {
        for (RecordingPlayer* p : players_) {
            if (p->clip() && p->clip()->name == name) return p;
        }
        return nullptr;
    }

    ch::MemoryStore store_;
    SaveDataManger save_{store_};
    ch::Engine engine_;
    Log log_;
    FakeHaptics haptics_;
    std::vector<RecordingPlayer*> players_;
    SoundManager* sound_ = nullptr;
};

TEST_F(SoundManagerTest, AFullPoolDropsTheFifthSoundAndAFreedPlayerTakesTheNext) {
    build();
    ASSERT_EQ(sound_->UIAudioSourceList.size(), 4u);
    for (int i = 0; i < 5; ++i) sound_->playUISound(AudioClipName::Puzzle_Button);
    EXPECT_EQ(log_.lines,
              (std::vector<std::string>{"ui0 play Puzzle_Button", "ui1 play Puzzle_Button",
                                        "ui2 play Puzzle_Button", "ui3 play Puzzle_Button"}));
    // The pools are separate: the game and gold pools still have room.
    sound_->playGameSound(AudioClipName::Puzzle_Whoosh);
    sound_->playGoldSound();
    EXPECT_EQ(log_.lines.back(), "gold0 play Puzzle_Collet_coin");
    EXPECT_EQ(log_.lines[4], "game0 play Puzzle_Whoosh");
    // The first free player in pool order takes the next sound.
    static_cast<RecordingPlayer&>(sound_->UIAudioSourceList[2]->player()).finish();
    sound_->playUISound(AudioClipName::Puzzle_PopUP);
    EXPECT_EQ(log_.lines.back(), "ui2 play Puzzle_PopUP");
}

TEST_F(SoundManagerTest, MergesCycleOneTwoThreeAndOverlapOnTheirPlayer) {
    build();
    for (int i = 0; i < 4; ++i) sound_->playMergeSound();
    EXPECT_EQ(log_.lines, (std::vector<std::string>{
                              "merge oneshot Puzzle_Merge_1", "merge oneshot Puzzle_Merge_2",
                              "merge oneshot Puzzle_Merge_3", "merge oneshot Puzzle_Merge_1"}));
    EXPECT_EQ(sound_->mergeCount, 1);
}

TEST_F(SoundManagerTest, TheSoundSwitchSilencesEverySoundButNotTheHapticTap) {
    build(false, true);
    sound_->playUISound(AudioClipName::Puzzle_Button);
    sound_->playGameSound(AudioClipName::Puzzle_Whoosh);
    sound_->playGoldSound();
    sound_->playMergeSound();
    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(sound_->mergeCount, 0) << "a silenced merge does not advance the cycle";

    ch::Node* button = engine_.root().addChild("PauseButton");
    button->addButton();
    button->addBehaviour<Button_Sound_Vib>();
    ch::Node* vibOnly = engine_.root().addChild("VibOnly");
    vibOnly->addButton();
    vibOnly->addBehaviour<Button_Onlyvib>();
    engine_.root().addChild("NoButton")->addBehaviour<Button_Sound_Vib>();  // nothing to hang on
    engine_.tick(1.0 / 60);
    for (auto& click : button->button()->onClick) click();
    for (auto& click : vibOnly->button()->onClick) click();
    EXPECT_EQ(haptics_.taps, 2);
    EXPECT_TRUE(log_.lines.empty());

    save_.SetBool(Config::Sg_sound_ispause, false);
    for (auto& click : button->button()->onClick) click();
    for (auto& click : vibOnly->button()->onClick) click();
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"ui0 play Puzzle_Button"}));
    EXPECT_EQ(haptics_.taps, 4);
}

TEST_F(SoundManagerTest, MusicOffTakesEffectAtTheNextPlayAndStaysPaused) {
    build();
    ch::AudioPlayer& music = sound_->MusicAudio->player();
    ASSERT_TRUE(music.isPlaying());
    // The pause pop-up: music paused on show, the switch turned off, then closed.
    sound_->pauseBGM();
    EXPECT_FALSE(music.isPlaying());
    sound_->playBGM();
    EXPECT_TRUE(music.isPlaying()) << "music on: closing the pop-up resumes it";
    save_.SetBool(Config::Sg_music_ispause, true);
    EXPECT_TRUE(music.isPlaying()) << "turning music off stops nothing by itself";
    sound_->pauseBGM();
    sound_->playBGM();
    EXPECT_FALSE(music.isPlaying()) << "music off: it stays paused";
}

TEST_F(SoundManagerTest, MusicOffAtStartPausesTheMusicBeforeTheFirstFrame) {
    build(true);
    EXPECT_FALSE(sound_->MusicAudio->player().isPlaying());
}

TEST_F(SoundManagerTest, ANameWithoutASoundPlaysSilence) {
    build();
    EXPECT_EQ(sound_->getAudioClip(AudioClipName::Puzzle_Revive), nullptr);
    ASSERT_NE(sound_->getAudioClip(AudioClipName::Puzzle_Boom), nullptr);
    EXPECT_EQ(sound_->getAudioClip(AudioClipName::Puzzle_Boom)->name, "Puzzle_Boom");
    sound_->playGameSound(AudioClipName::Puzzle_Revive);
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"game0 play silence"}));
    // Silence does not hold the player: the next sound takes the same one.
    sound_->playGameSound(AudioClipName::Puzzle_Boom);
    EXPECT_EQ(log_.lines.back(), "game0 play Puzzle_Boom");
}

// With no sound card the players keep the game's time: busy for the clip's length, paused
// time not counted, a loop never ending.
TEST(SilentAudio, PlayersAreBusyForTheirClipsLengthOnTheGamesClock) {
    double now = 0;
    ch::SilentAudio audio([&] { return now; });
    ch::AudioClip clip;
    clip.sampleRate = 100;
    clip.samples.assign(50, 0);  // half a second
    auto p = audio.makePlayer();
    EXPECT_FALSE(p->isPlaying());
    p->play();
    EXPECT_FALSE(p->isPlaying()) << "no clip: silence";
    p->setClip(&clip);
    p->play();
    now = 0.3;
    EXPECT_TRUE(p->isPlaying());
    p->pause();
    now = 5;
    EXPECT_FALSE(p->isPlaying());
    p->unPause();
    now = 5.19;
    EXPECT_TRUE(p->isPlaying());
    now = 5.21;
    EXPECT_FALSE(p->isPlaying());
    p->setLoop(true);
    p->play();
    now = 100;
    EXPECT_TRUE(p->isPlaying());
}

}  // namespace
