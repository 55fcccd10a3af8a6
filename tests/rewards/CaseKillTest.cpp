// A player collects a case payout and the game is killed (SIGKILL) while it still flies to
// its counter: the relaunched game holds the whole amount and the key it cost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/scene/Game.h"
#include "economy/CaseKeyDatamanager.h"
#include "engine/Node.h"
#include "platform/store/SqliteStore.h"
#include "rewards/CasePanel.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/platform/store/TempDir.h"

namespace {

// Ticks until the game has loaded, for at most 600 frames, so a load that hangs cannot hang the
// test. The game may therefore come back unloaded, and the parent checks for that.
std::unique_ptr<Game> launch(ch::KeyValueStore& store) {
    GameOptions o;
    o.seed = 3;
    o.screens = true;
    auto game = std::make_unique<Game>(&store, std::move(o));
    for (int i = 0; i < 600 && !game->loaded(); ++i) game->tick(Game::kFrame);
    return game;
}

int inFlight(Game& game) {
    int n = 0;
    for (ch::Node* c : game.engine().root().find("game/Canvas")->children())
        n += c->name() == "coin" || c->name() == "CaseFly";
    return n;
}

// The child: opens a case, collects `payout` from the first box, reports how many pictures
// are still on their way, and waits to be killed.
[[noreturn]] void collectAndWait(const std::string& path, CaseInfo payout, int reportFd) {
    std::string error;
    auto store = ch::SqliteStore::open(path, error);
    // _exit leaves without unwinding, so the child's copy of the parent's TempDir never deletes
    // the directory that the parent still uses. The codes 3, 4 and 5 tell the failed steps apart
    // in the status printed by the parent.
    if (!store) _exit(3);
    {
        SaveDataManger save(*store);
        save.SetBool(Config::Sg_new_user, true);
        save.SetInt(Config::Sg_gold, 100);
        save.SetInt(Config::key_count, 3);
        store->commit();
    }
    auto game = launch(*store);
    game->startLevel(10);
    game->tapToPlay();
    game->advance(1.5);
    CasePanel::ShowCasePanelInCLick(game->engine());
    game->advance(6);
    CasePanel* panel = UIManager::instance(game->engine())->popUp<CasePanel>();
    CaseKeyDatamanager* cases = CaseKeyDatamanager::instance(game->engine());
    if (!panel || !cases || cases->userRewardList.empty()) _exit(4);
    // Fixes what the first opened box pays, so the amount does not depend on the deal.
    cases->userRewardList[0] = payout;
    panel->CaseCLick(0);
    game->advance(4);
    panel->GetButton(false);
    // Short enough that the payout's pictures are still flying when they are counted.
    game->advance(0.3);
    const int flying = inFlight(*game);
    // Sent only after collecting, so the parent's kill cannot come before the payout.
    if (write(reportFd, &flying, sizeof flying) != sizeof flying) _exit(5);
    // Waits without ever returning: no destructor runs and the store is never closed in good
    // order.
    for (;;) pause();
}

TEST(CaseKill, APayoutKilledInFlightIsKeptWholeWithTheKeyItCost) {
    struct Case {
        CaseInfo payout;
        const std::string& key;
        int before, after;
    };
    for (const Case c : {Case{{CaseItem::cash, 500}, Config::cash_number, 0, 500},
                         Case{{CaseItem::gold, 10}, Config::Sg_gold, 100, 110},
                         Case{{CaseItem::knife, 1}, Config::Sg_knife_free, 0, 1}}) {
        SCOPED_TRACE(c.key);
        // A new directory for each payout, so every case starts from 100 gold and three keys.
        TempDir dir;
        const std::string path = dir.file("store.db");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The fork comes before the parent opens the store, because an SQLite connection must not
        // be carried across a fork.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            collectAndWait(path, c.payout, fds[1]);
        }
        // With the parent's write end closed, a child that ends early makes the read return 0 at
        // once instead of blocking forever.
        close(fds[1]);
        int flying = -1;
        const bool reported = read(fds[0], &flying, sizeof flying) == sizeof flying;
        close(fds[0]);
        kill(pid, SIGKILL);
        int status = 0;
        // The child must be gone before the store is reopened, and its status shows whether the
        // signal or an early exit ended it.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(reported) << "the child ended early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_GT(flying, 0) << "nothing was in the air when the game was killed";

        std::string error;
        auto store = ch::SqliteStore::open(path, error);
        ASSERT_TRUE(store) << error;
        // Values are read after a full relaunch, so a payout lost or paid again while loading
        // would show too: 100 gold plus 10 must be exactly 110.
        auto game = launch(*store);
        ASSERT_TRUE(game->loaded());
        const SaveDataManger save(*store);
        EXPECT_EQ(save.GetInt(c.key), c.after);
        // Three keys less the one spent on the opened box.
        EXPECT_EQ(save.GetInt(Config::key_count), 2);
    }
}

}  // namespace
