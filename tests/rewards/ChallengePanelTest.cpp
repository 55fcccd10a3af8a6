// The daily challenge pop-up: refusing ends the challenge and reports the balance, an
// unanswered offer lapses after 30 s with its tip, accepting keeps it.
#include "tests/screens/ScreensFixture.h"

#include "economy/CashDataManager.h"
#include "rewards/ChallengePanel.h"
#include "rewards/RewardScreens.h"
#include "screens/UIManager.h"
#include "storage/Config.h"

namespace {

// Each test starts in a running level with the challenge already switched on and its offer on
// screen, the board paused behind it. From there the tests take the three ways out: refusing and
// lapsing both clear the running challenge and restart the board's clock, while accepting leaves
// the challenge running.
class Challenge : public ScreensTest {
  protected:
    void SetUp() override {
        // The balance is stored before the launch; the refusal test expects this same 640 at the
        // end of its 1513 report.
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetInt(Config::cash_number, 640);
        });
        launchLoaded();
        game->startLevel(5);
        game->tapToPlay();
        seconds(1.5);
        cash().UpDataChallenge(true, 2, "1700000000");
        rewards().ShowChallengePanel();
        untilStill();
        ASSERT_TRUE(shown("ChallengePanel/Window"));
        EXPECT_TRUE(game->board().isPause);
    }
    CashDataManager& cash() { return *CashDataManager::instance(game->engine()); }
    RewardScreens& rewards() {
        return *game->engine().root().find("game/Canvas")->getBehaviour<RewardScreens>();
    }
};

TEST_F(Challenge, RefusingEndsTheChallengeAndReportsTheBalance) {
    tap("ChallengePanel/Window/RefuseBtn");
    untilStill();
    EXPECT_FALSE(shown("ChallengePanel"));
    EXPECT_FALSE(cash().challengeRunning());
    EXPECT_EQ(save.GetString(Config::challenge_Time), "0");
    EXPECT_EQ(calls("PostEventScript.SendEvent 1513 640"), 1);
    EXPECT_TRUE(game->board().isTimeStart);
}

TEST_F(Challenge, AnUnansweredOfferLapsesAfterThirtySecondsWithItsTip) {
    // Waiting for the panel to settle in SetUp has already used some of the 30 s, so this stops
    // just short of the limit.
    seconds(29.2);
    EXPECT_FALSE(shown("ChallengePanel/TimeOutText"));
    untilShown("ChallengePanel/TimeOutText", true, 1);
    const float startY = node("ChallengePanel/TimeOutText")->worldPosition().y;
    EXPECT_NEAR(startY, 0, 0.5);  // from the middle of the screen
    seconds(0.5);
    EXPECT_GT(node("ChallengePanel/TimeOutText")->worldPosition().y, startY + 0.3f);
    // The lapse ends the challenge only after the tip has begun to rise, so it still counts as
    // running here.
    EXPECT_TRUE(cash().challengeRunning());
    untilStill();
    EXPECT_FALSE(shown("ChallengePanel"));
    EXPECT_FALSE(cash().challengeRunning());
    // Unlike a refusal, a lapse sends no balance report.
    EXPECT_EQ(calls("PostEventScript.SendEvent 1513"), 0);
    EXPECT_TRUE(game->board().isTimeStart);
}

TEST_F(Challenge, AcceptingKeepsTheChallengeAndStopsTheTimeOut) {
    tap("ChallengePanel/Window/AgreeBtn");
    untilStill();
    EXPECT_FALSE(shown("ChallengePanel"));
    // Longer than the 30 s limit, so a countdown left running after acceptance would have ended
    // the challenge by now.
    seconds(31);
    EXPECT_TRUE(cash().challengeRunning());
}

}  // namespace
