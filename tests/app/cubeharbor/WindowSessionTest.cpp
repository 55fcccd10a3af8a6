// The window's run on SDL's offscreen driver, fed the window events a desktop sends: another
// window taking the focus sends the game to the background as minimising does.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/cubeharbor/WindowApp.h"
#include "app/scene/Game.h"
#include "board/CubeManager.h"
#include "storage/Config.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

void windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class WindowFocus : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveDataManger{store_}.SetBool(Config::Sg_new_user, true);  // past the guide
        WindowRunOptions o;
        o.offscreen = true;
        o.systemClock = false;
        session_ = std::make_unique<WindowSession>(store_, o);
        ASSERT_TRUE(session_->open());
        for (int i = 0; i < 600 && !(game().ready() && game().loaded()); ++i) session_->frame();
        ASSERT_TRUE(game().ready() && game().loaded());
        game().startLevel(5);
        game().tapToPlay();
        frames(120);
        ASSERT_TRUE(board().isTimeStart) << "the countdown runs";
    }
    void TearDown() override {
        if (session_) session_->close();
    }
    Game& game() { return session_->game(); }
    CubeManager& board() { return game().cubeManager(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) session_->frame();
    }

    ch::MemoryStore store_;
    std::unique_ptr<WindowSession> session_;
};

TEST_F(WindowFocus, AnotherWindowTakingTheFocusPausesAsTheBackgroundDoes) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    EXPECT_TRUE(session_->away());
    EXPECT_FALSE(board().isTimeStart) << "the board stops rising";
    EXPECT_TRUE(board().onBack) << "as from the background: tap to play again";
    const float left = board().nowTime;
    frames(300);
    EXPECT_EQ(board().nowTime, left) << "five seconds away cost nothing";

    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_FALSE(session_->away());
    EXPECT_FALSE(board().isTimeStart) << "back, the game waits for the player's tap";
}

// Minimised, focus elsewhere and a hidden page are one state: the game comes back when the
// last of them ends, and is told once each way.
TEST_F(WindowFocus, AwayUntilTheLastReasonEnds) {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    EXPECT_TRUE(session_->away());
    session_->setHostAway(true);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frames(1);
    EXPECT_TRUE(session_->away()) << "restored, yet another window has the focus";
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_TRUE(session_->away()) << "the host still hides the game";
    session_->setHostAway(false);
    EXPECT_FALSE(session_->away());

    // Back in play, a second look away pauses again.
    game().tapToPlay();
    frames(60);
    ASSERT_TRUE(board().isTimeStart);
    session_->setHostAway(true);
    EXPECT_FALSE(board().isTimeStart);
}

}  // namespace

namespace {

// The window's pace: full while things move, 30 a second while only gentle changes come, 20 a
// second once nothing changes; a moving picture or input brings the full rate back at once.
TEST(FramePace, StepsDownOnlyAfterItHasSeenEnoughAndUpAtOnce) {
    using Rate = FramePace::Rate;
    const WindowSession::Frame moved{true, true, false}, gentle{true, true, true},
        same{true, false, false};
    auto run = [](FramePace& pace, const WindowSession::Frame& f, int n) {
        Rate r = Rate::Full;
        for (int i = 0; i < n; ++i) r = pace.after(f);
        return r;
    };
    FramePace pace;
    EXPECT_EQ(run(pace, gentle, 14), Rate::Full) << "a quarter second of gentle frames first";
    EXPECT_EQ(run(pace, gentle, 1), Rate::Gentle);
    EXPECT_EQ(run(pace, same, 5), Rate::Gentle) << "a pause in the hint keeps the pace";
    EXPECT_EQ(run(pace, moved, 1), Rate::Full) << "a real change: full rate at once";
    EXPECT_EQ(run(pace, gentle, 14), Rate::Full);
    EXPECT_EQ(run(pace, same, 30), Rate::Idle);
    EXPECT_EQ(run(pace, gentle, 1), Rate::Gentle) << "the gentle run was not forgotten";
    pace.wake();
    EXPECT_EQ(run(pace, gentle, 1), Rate::Full) << "input";
}

// Measured on the real game: the guided first game waiting for its move (the hand sliding
// towards the cubes, their glow pulsing) is gentle nearly all the time; play never is.
TEST(FramePace, TheWaitingGuidedGameIsGentleAndPlayIsNot) {
    auto gentleShare = [](bool pastTheGuide, bool play) {
        ch::MemoryStore store;
        if (pastTheGuide) SaveDataManger{store}.SetBool(Config::Sg_new_user, true);
        WindowRunOptions o;
        o.offscreen = true;
        o.systemClock = false;
        WindowSession session(store, o);
        EXPECT_TRUE(session.open());
        for (int i = 0; i < 600 && !(session.game().ready() && session.game().loaded()); ++i)
            session.frame();
        if (play) {
            session.game().startLevel(5);
            session.game().tapToPlay();
        }
        for (int i = 0; i < 180; ++i) session.frame();  // the guide's hint under way
        int drawn = 0, gentle = 0;
        for (int i = 0; i < 600; ++i) {
            const WindowSession::Frame f = session.frame();
            drawn += f.drawn;
            gentle += f.gentle;
        }
        session.close();
        return drawn > 0 ? static_cast<double>(gentle) / drawn : -1.0;
    };
    EXPECT_GT(gentleShare(false, false), 0.7) << "the guided game waiting";
    EXPECT_EQ(gentleShare(true, true), 0.0) << "a game in play";
}

}  // namespace
