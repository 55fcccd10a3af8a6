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
