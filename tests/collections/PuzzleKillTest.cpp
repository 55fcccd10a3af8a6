// A player collects puzzle fragments and the game is killed (SIGKILL) while the pieces still
// fly to the package button: the relaunched game holds every fragment collected.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/scene/Game.h"
#include "collections/PuzzleRewardPanel.h"
#include "engine/Node.h"
#include "platform/store/SqliteStore.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"
#include "tests/platform/store/TempDir.h"

namespace {

// Forks a child that plays a real game on an SQLite file, claims a fragment reward and writes to a
// pipe how many pieces are still in flight. The parent reads that number, kills the child, reopens
// the same file and checks the saved count in a second game. Both processes start their game
// through launch, which ticks at most 600 frames while loading. The child must not return into the
// test runner, so it leaves by _exit with a distinct code or waits in pause for the signal.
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
        n += c->name() == "FlyingPiece";
    return n;
}

// The child: a reward of `pieces`, taken with `button`; reports how many pieces are still
// on their way, and waits to be killed.
[[noreturn]] void collectAndWait(const std::string& path, bool first, int pieces, int reportFd) {
    std::string error;
    auto store = ch::SqliteStore::open(path, error);
    if (!store) _exit(3);
    {
        SaveDataManger save(*store);
        // The flags are committed before the game is built, so it starts from them. The second one
        // is stored inverted: first = true writes false.
        save.SetBool(Config::Sg_new_user, true);
        save.SetBool(Config::Sg_nofirst_frag, !first);
        store->commit();
    }
    auto game = launch(*store);
    game->startLevel(10);
    game->tapToPlay();
    game->advance(1.5);
    auto* panel = UIManager::instance(game->engine())->open<PuzzleRewardPanel>(pieces);
    if (!panel) _exit(4);
    game->advance(1.5);
    ch::Node* button = first ? panel->freeButton : panel->normalButton;
    if (!button || !button->activeInHierarchy()) _exit(5);
    for (auto& press : button->button()->onClick) press();
    // Half a second is enough for the pieces to set off but not for all to land; the parent checks
    // this by expecting more than zero.
    game->advance(0.5);
    const int flying = inFlight(*game);
    if (write(reportFd, &flying, sizeof flying) != sizeof flying) _exit(6);
    for (;;) pause();
}

TEST(PuzzleKill, FragmentsKilledInFlightAreKeptWhole) {
    struct Case {
        bool first;
        int pieces, kept;
    };
    for (const Case c : {Case{false, 3, 3}, Case{true, 1, 2}}) {  // the first pays 2 x n
        SCOPED_TRACE(c.first ? "first" : "plain");
        TempDir dir;
        const std::string path = dir.file("store.db");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            collectAndWait(path, c.first, c.pieces, fds[1]);
        }
        // With the parent's copy of the write end closed, a child that exits early makes read
        // return 0; left open, the read would block for good.
        close(fds[1]);
        int flying = -1;
        const bool reported = read(fds[0], &flying, sizeof flying) == sizeof flying;
        close(fds[0]);
        // The child is killed and reaped before any assertion can leave the test, so a failure
        // leaves no process behind. One that already exited stays a zombie until waitpid, so the
        // pid is still its own.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(reported) << "the child ended early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_GT(flying, 0) << "nothing was in the air when the game was killed";

        std::string error;
        auto store = ch::SqliteStore::open(path, error);
        ASSERT_TRUE(store) << error;
        auto game = launch(*store);
        ASSERT_TRUE(game->loaded());
        const SaveDataManger save(*store);
        EXPECT_EQ(save.GetInt(Config::Sg_frag), c.kept);
        EXPECT_TRUE(save.GetBool(Config::Sg_nofirst_frag));
    }
}

}  // namespace
