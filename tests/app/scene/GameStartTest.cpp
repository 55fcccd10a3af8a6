// The game's start-up gate and its analytics, with a scripted HTTP client: the play objects
// appear only once a configuration is applied, and the board's events and progress reports
// reach the back end and the attribution service.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>

#include "app/scene/Game.h"
#include "backend/BackendContext.h"
#include "backend/NetInfoMgr.h"
#include "backend/PackagedResources.h"
#include "backend/PostEventScript.h"
#include "board/CubeManager.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "screens/SoundManager.h"
#include "storage/Config.h"
#include "storage/GetSystemData.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "tests/backend/FakeHttpClient.h"
#include "tests/harness/RecordingOutlets.h"

namespace {

// Returns the first value stored under the name. A missing field gives "(absent)" rather than an
// empty string, so a test can tell a field that was not sent from one sent empty.
std::string field(const ch::FormFields& form, const std::string& name) {
    for (const auto& [k, v] : form)
        if (k == name) return v;
    return "(absent)";
}

// The members are destroyed in reverse order, so the game goes first, while the store, the HTTP
// client and the context it was given pointers to still exist. Keep game declared last.
class GameStart : public ::testing::Test {
  protected:
    GameStart() {
        ctx.settings.backendUrl = "http://backend.test";
        ctx.http = &http;
        ctx.attribution = &attribution;
    }
    // The recorder is attached once the game is built, so calls made inside the Game constructor
    // come before it.
    Game& make() {
        GameOptions o;
        o.backend = &ctx;
        game = std::make_unique<Game>(&store, std::move(o));
        recorder.record(*game);
        return *game;
    }
    // Frames of 1/60 s until the game is ready; the engine time it became ready at.
    std::optional<double> readyAt(double limit = 10) {
        // Readiness is tested before each tick, so a game that is ready at once gets no frame and
        // reports its present time. With the default limit the loop gives up after 600 frames, and
        // the caller gets nullopt instead of a time.
        for (int i = 0; i < limit * 60 && !game->ready(); ++i) game->tick(Game::kFrame);
        if (!game->ready()) return std::nullopt;
        return game->engine().time();
    }

    ch::MemoryStore store;
    SaveDataManger save{store};
    // The client's clock is the engine's time. While a game is still being constructed the game
    // pointer is null, so the clock reads 0.0 then.
    FakeHttpClient http{[this] { return game ? game->engine().time() : 0.0; }};
    RecordingAttribution attribution;
    BackendContext ctx;
    RecordingOutlets recorder;
    std::unique_ptr<Game> game;
};

TEST_F(GameStart, PlayWaitsForTheConfigurationOnline) {
    const std::string doc = ch::readPackagedText("LocationData").value();
    struct Case {
        const char* name;
        std::optional<FakeHttpClient::Reply> config;  // none: a network error
        // Bounds on the engine time of readiness. The 0.05 s of slack is three frames. A reply due
        // at 5 s is not waited for: the packaged configuration is applied from 3.0 s on.
        double readyFrom, readyBy;
        const char* source;
    };
    const Case cases[] = {
        {"reply after 0.5 s", FakeHttpClient::Reply(200, doc, "", 0.5), 0.5, 0.55, "reply"},
        {"reply after 5 s", FakeHttpClient::Reply(200, doc, "", 5), 3.0, 3.05, "packaged"},
        {"server down", std::nullopt, 0, 0.1, "packaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old game must go before its store is wiped and its client replaced, since it works
        // on both. It also sets the clock back to 0.0 until the next game exists.
        game.reset();
        store.deleteAll();
        // Assigning a new client drops the replies scripted for the previous case, or "server
        // down" would still find the 5 s reply. The object stays the same one, so the pointer in
        // ctx remains valid.
        http = FakeHttpClient([this] { return game ? game->engine().time() : 0.0; });
        if (c.config) http.on("/api/client/config", *c.config);
        Game& g = make();
        EXPECT_FALSE(g.ready());
        ch::Node* play = g.engine().root().find("game");
        ASSERT_NE(play, nullptr);
        EXPECT_FALSE(play->activeInHierarchy());
        EXPECT_TRUE(play->children().empty());
        g.startLevel(5);  // the board is not there yet: nothing happens
        g.tapToPlay();
        EXPECT_TRUE(g.board().cubes.empty());

        const std::optional<double> at = readyAt();
        // Tests whether a time was returned at all; a time of 0 would pass.
        ASSERT_TRUE(at);
        EXPECT_GE(*at, c.readyFrom);
        EXPECT_LE(*at, c.readyBy);
        EXPECT_TRUE(play->activeInHierarchy());
        EXPECT_EQ(NetInfoMgr::instance(game->engine())->configSource, c.source);
        // The same call that did nothing before readiness now fills the board, so the empty board
        // above was the gate's doing.
        g.startLevel(5);
        EXPECT_FALSE(g.board().cubes.empty());
    }
}

TEST_F(GameStart, OfflineTheBoardIsThereAtOnceAndAttributionStillWorks) {
    ctx.settings.backendUrl.clear();
    save.SetBool(Config::Sg_new_user, true);
    Game& g = make();
    ASSERT_TRUE(g.ready());
    EXPECT_EQ(NetInfoMgr::instance(game->engine())->configSource, "packaged");
    g.startLevel(5);
    g.tapToPlay();
    g.advance(1);
    // Attribution has its own pointer in the context and does not go through the HTTP client, so
    // its event arrives although no request was made.
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(recorder.has("PostEventScript.SendEvent 1100"));
    ASSERT_EQ(attribution.events.size(), 1u);
    EXPECT_EQ(attribution.events[0].kind, "stage_start");
    EXPECT_EQ(attribution.events[0].params,
              (std::vector<std::pair<std::string, std::string>>{{"id", "1"}}));
}

// The board keeps the guide flag it asks every frame; a write behind its back (the script
// runner's store set, another screen) must still reach it, either way.
TEST_F(GameStart, TheBoardSeesTheGuideFlagChangeInTheStore) {
    ctx.settings.backendUrl.clear();
    Game& g = make();
    ASSERT_TRUE(g.ready());
    g.startLevel(5);
    const CubeManager* cm = CubeManager::instance(g.engine());
    ASSERT_NE(cm, nullptr);
    EXPECT_FALSE(cm->guideStored());
    // Lets the board run some frames and keep its copy of the flag. No frame runs after this, so
    // each later write has to show up through guideStored() alone.
    g.advance(0.1);
    store.setString("unrelated", "x");
    EXPECT_FALSE(cm->guideStored());
    save.SetBool(Config::Sg_new_user, true);
    EXPECT_TRUE(cm->guideStored());
    save.SetBool(Config::Sg_new_user, false);
    EXPECT_FALSE(cm->guideStored());
    // The flag was false before the wipe and is true after the write, with no check between, so a
    // copy kept from before the wipe would give the wrong answer.
    store.deleteAll();
    save.SetBool(Config::Sg_new_user, true);
    EXPECT_TRUE(cm->guideStored());
}

TEST_F(GameStart, TheSceneSwitchesReachGetSystemData) {
    ctx.settings.backendUrl.clear();
    store.setInt("gold", 999);
    // Built by hand because make() has no way to pass the switches.
    GameOptions o;
    o.switches = {/*needDelete=*/true, /*isTest=*/true};
    game = std::make_unique<Game>(&store, std::move(o));
    ASSERT_NE(GetSystemData::instance(game->engine()), nullptr);
    EXPECT_TRUE(GetSystemData::instance(game->engine())->NeedDelete);
    EXPECT_TRUE(GetSystemData::instance(game->engine())->isTest);
    // Asks only that the seeded 999 is gone, whatever gold a wiped store starts with.
    EXPECT_NE(store.getInt("gold"), 999);
}

TEST_F(GameStart, BoardEventsAndProgressReportsReachTheBackEnd) {
    http.on("/api/client/config", {200, ch::readPackagedText("LocationData").value()});
    http.on("/api/client/log", {200, "{}"});
    http.on("/api/client/game_progress", {200, "{}"});
    // This id comes back as userId in both the events and the progress reports below; the 70 gold
    // comes back as resource1.
    store.setString("LocalServerId", "42");  // registered: the start sends one report
    save.SetBool(Config::Sg_new_user, true);
    save.SetInt(Config::Sg_gold, 70);
    Game& g = make();
    ASSERT_TRUE(readyAt());
    g.startLevel(5);
    g.tapToPlay();
    g.advance(0.1);

    auto events = http.requestsTo("/api/client/log");
    ASSERT_EQ(events.size(), 1u);
    // Compares the whole form, so an extra field fails as well as a wrong one.
    EXPECT_EQ(events[0].form, (ch::FormFields{{"gameCode", "21007"},
                                              {"userId", "42"},
                                              {"version", "1.0.0"},
                                              {"channel", "GooglePlay"},
                                              {"operateId", "1100"},
                                              {"params1", "5"},
                                              {"params2", "0"},
                                              {"params3", "0"}}));
    EXPECT_EQ(http.requestsTo("/api/client/game_progress").size(), 1u);

    // The game's elapsed time goes into the 11xx events.
    g.advance(10);
    PostEventScript::instance(g.engine())->SendEvent(1105);
    events = http.requestsTo("/api/client/log");
    ASSERT_EQ(events.size(), 2u);
    // Read with no frame after SendEvent, so it is the value the event used. It stays a float
    // because fmt would print more digits for the same value widened to double.
    const float allTime = g.cubeManager().allTime;
    // Guards the next check: a game clock that never ran would otherwise match itself.
    EXPECT_GT(allTime, 9);
    EXPECT_EQ(field(events[1].form, "params2"), fmt::format("{}", allTime));

    // Going to the background during the game reports the seven totals.
    g.background();
    auto progress = http.requestsTo("/api/client/game_progress");
    // One report from the start and one from going to the background.
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(field(progress[1].form, "userId"), "42");
    EXPECT_EQ(field(progress[1].form, "resource1"), "70");
    EXPECT_EQ(field(progress[1].form, "resource5"), "1");
    EXPECT_EQ(field(progress[1].form, "resource7"), "0");
    EXPECT_EQ(field(progress[1].form, "resource8"), "(absent)");
    EXPECT_EQ(recorder.count("PostEventScript.sendGameProgress"), 1);

    // And the periodic report, 120 s after the start.
    g.advance(110.1);
    progress = http.requestsTo("/api/client/game_progress");
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_NEAR(progress[2].at, 120, 0.05);
}

}  // namespace

namespace {

// The board's and the economy's sound calls reach the game's SoundManager (not a stand-in),
// also through a recorder; without a sound card its players keep the game's time.
TEST(GameSound, TheBoardsSoundGoesToTheSoundManager) {
    ch::MemoryStore store;
    Game game(&store, 1);
    // Checked before the recorder is attached; the call further down then shows that a recorded
    // sound still reaches the real player.
    EXPECT_EQ(GameOutlets::of(game.engine()).sound, &game.soundManager());
    EXPECT_EQ(SoundManager::instance(game.engine()), &game.soundManager());
    RecordingOutlets recorder;
    recorder.record(game);

    game.tick(Game::kFrame);
    SoundManager& sound = game.soundManager();
    EXPECT_EQ(sound.GameAudioSourceList.size(), 4u);
    EXPECT_TRUE(sound.MusicAudio->player().isPlaying()) << "the music loops from the start";
    GameOutlets::of(game.engine()).sound->playGameSound(AudioClipName::Puzzle_Whoosh);
    EXPECT_TRUE(sound.GameAudioSourceList[0]->player().isPlaying());
    EXPECT_TRUE(recorder.has("SoundManager.playGameSound Puzzle_Whoosh"));
    // One second is longer than the whoosh, so its player must have stopped by itself.
    game.advance(1.0);
    EXPECT_FALSE(sound.GameAudioSourceList[0]->player().isPlaying()) << "the whoosh is over";
}

}  // namespace
