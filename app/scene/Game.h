// The whole game as one object: the engine, every manager and the board scene, built on a
// given key-value store with a given seed and calendar. Programs, the simulator and the
// harness all drive the game through this class, like a player: pointer down / move / up at
// world points, and time advanced with tick().
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdService.h"
#include "ads/AdSettings.h"
#include "app/scene/screens/ScreenScene.h"
#include "engine/Calendar.h"
#include "engine/Math.h"
#include "outlets/GameOutlets.h"
#include "storage/GetSystemData.h"

namespace ch {
class AudioDevice;
class Engine;
class Haptics;
class KeyValueStore;
class Node;
}  // namespace ch
class ADManager;
class SoundManager;
class CubeManager;
class CubeCreate;
class CubeTouch;
class GameDataManager;
class TaskDataManager;
class RobloxShopTasks;
class GetSystemData;
struct StandInOutlets;
struct BackendContext;

// One cube as the `board` command shows it.
struct CubeView {
    std::string loc;  // "x,y"; a held cube keeps its lift-off cell
    int n = 0;
    bool gold = false, puzzle = false, cash = false, key = false;
    bool canMove = true;
    bool held = false;  // part of the group in the player's hand
};

// The board and the running values, read-only.
struct BoardView {
    std::vector<CubeView> cubes;     // registered cubes in registry order, then the held group
    std::vector<std::string> links;  // each link once, "a~b"
    std::vector<std::string> held;   // locations of the held group, picked cube first
    int nowMax = 0, maxNumberCount = 0, score = 0, combo = 0;
    float nowTime = 0;
    bool isTimeStart = false, isPause = false, gameOver = false;
};

struct GameOptions {
    uint64_t seed = 1;
    // A configuration document (the text of a "LocationData" document). When absent, or when
    // it does not read, the packaged default is applied; configError() says what was wrong.
    std::optional<std::string> configDocument;
    // Start of the local clock; the clock then follows engine time. Ignored when a calendar
    // is given.
    ch::DateTime start{2024, 3, 1, 10, 0, 0};
    std::unique_ptr<ch::Calendar> calendar;
    // The back end (settings, HTTP client, attribution service, device facts); it must
    // outlive the game. Online, the play objects are made only once NetInfoMgr has applied
    // a configuration (the reply, the stored copy or the packaged default, within 3 s of the
    // fetch); offline, or without one, the configuration is applied at once.
    BackendContext* backend = nullptr;
    // GetSystemData's switches: wipe the store at start; every level reachable.
    SceneSwitches switches;
    // The advertising service, made for the game's engine when the play objects are made
    // (none: no ads are ever ready), and the ad settings.
    ch::AdServiceMaker makeAdService;
    AdSettings ads;
    // The sound card and the haptics (both must outlive the game). No card: the game plays
    // silently, its players keeping the game's time. No haptics: no taps.
    ch::AudioDevice* audio = nullptr;
    ch::Haptics* haptics = nullptr;
    // The screens (loading, home, level choice, the heads-up display, pop-ups, the guide)
    // as the player sees them. Without them the board's calls to the screens are recorded
    // (the simulator and most tests play that way).
    bool screens = false;
    ScreenSettings screenSettings;
};

class Game {
  public:
    // Screen of the game in pixels (origin bottom-left) and the frame length of headless runs.
    static constexpr float kScreenWidth = 720;
    static constexpr float kScreenHeight = 1280;
    static constexpr double kFrame = 1.0 / 60.0;

    Game(ch::KeyValueStore* store, GameOptions options = {});
    Game(ch::KeyValueStore* store, uint64_t seed,
         std::optional<std::string> configDocument = std::nullopt);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Empty when the given document was applied (or none was given).
    const std::string& configError() const { return configError_; }

    // A configuration is applied and the board and the economy exist. Until then the board
    // calls below do nothing and board() is empty.
    bool ready() const { return cubeManager_ != nullptr; }
    // The back end's state as one JSON line (see backendStatusLine()).
    std::string backendStatus() const;

    ch::Engine& engine() { return *engine_; }
    ch::KeyValueStore& store() { return *store_; }
    uint64_t seed() const { return seed_; }

    // One frame of dt seconds; advance(s) runs whole 1/60 frames until s has passed.
    void tick(double dt);
    void advance(double seconds);
    // Frames until isSettled() (at most maxSeconds); answers whether it settled.
    bool settle(double maxSeconds = 30);

    // Level start: starting board maximum (5, 10 or 15), CubeManager.init, GameDataManager.init.
    void startLevel(int startMax);
    // The game screen's tap to play: starts (or resumes) the countdown.
    void tapToPlay();

    // Effects without payment.
    void rise();    // the up button: one rise of the board
    void knife();   // cut every link
    void clock();   // refill the countdown
    void bomb();    // the bomb's effect
    void revive();  // the revive's effect
    // The tap on the knife's or the clock's guide pop-up ("knife" or "clock"): the introduced
    // first use, free, and the countdown resumes.
    void tapSkillGuide(const std::string& skill);

    // The screens, when the game was built with them (else an empty scene).
    const ScreenScene& screens() const { return screens_; }
    bool hasScreens() const { return screens_.canvas != nullptr; }
    // The loading screen has gone (at once without screens).
    bool loaded() const;
    // Escape: the pause pop-up during play, otherwise the top pop-up closes.
    bool escape();

    // The app goes to the background and comes back. Going to the background during a
    // running game pauses it and sends the progress report.
    void background();
    void foreground();

    // Pop-ups over the game pause and resume the countdown (the pop-up layer is counted).
    void openPopUp();
    void closePopUp();

    // Geometry in world units. Row -1 is the spawn point of the column's incoming cube.
    ch::Vec2 cellCenter(int col, int row) const;
    ch::Vec2 worldToScreen(ch::Vec2 world) const;
    ch::Vec2 screenToWorld(ch::Vec2 screen) const;
    float cellPitch() const;  // distance between neighbouring cell centres

    // Pointer at world points (converted to screen pixels and fed to the engine's input).
    void pointerDown(ch::Vec2 world);
    void pointerMove(ch::Vec2 world);
    void pointerUp(ch::Vec2 world);
    void pointerDownScreen(ch::Vec2 screen);
    void pointerMoveScreen(ch::Vec2 screen);
    void pointerUpScreen(ch::Vec2 screen);

    BoardView board() const;
    // Every cube can move, nothing is held, no move, merge, dissolve, rise, explosion or pair
    // check is under way. The countdown does not count.
    bool isSettled() const;

    // The store makes its writes durable.
    void commitStore();
    // A relaunch: the game is destroyed (store committed) and a new one built on the same
    // store, seed and configuration document.
    static void restart(std::unique_ptr<Game>& game);

    // The managers, for programs and tests that need more than the calls above.
    CubeManager& cubeManager();
    CubeCreate& cubeCreate();
    CubeTouch& cubeTouch();
    GameDataManager& gameData();
    TaskDataManager& tasks() { return *taskData_; }
    ADManager& adManager();
    SoundManager& soundManager();
    ch::AdService* adService() { return adService_.get(); }
    // The calls out of the board and the economy (screens, tasks, sound, animations,
    // attribution, event log, ads, guide, cash wallet). A game starts with its stand-ins
    // (StandInOutlets.h); setOutlets replaces those given, keeping the stand-ins for the rest.
    const GameOutlets& outlets() const { return outlets_; }
    void setOutlets(const GameOutlets& outlets);
    StandInOutlets& standIns() { return *standIns_; }

  private:
    void build(GameOptions& options);
    void buildPlay();
    // A full-screen ad takes the player away from the app (true) and brings them back.
    void adAway(bool away);

    ch::KeyValueStore* store_;
    uint64_t seed_ = 1;
    std::optional<std::string> configDocument_;
    ch::DateTime start_;
    SceneSwitches switches_;
    bool withScreens_ = false;
    ScreenSettings screenSettings_;
    ScreenScene screens_;
    ch::Node* loading_ = nullptr;
    std::string configError_;
    ch::AdServiceMaker makeAdService_;
    AdSettings adSettings_;
    ch::AudioDevice* audio_ = nullptr;  // given ones
    ch::Haptics* haptics_ = nullptr;
    std::unique_ptr<ch::AudioDevice> silentAudio_;  // when no card is given; outlives the engine
    std::unique_ptr<ch::Engine> engine_;
    std::unique_ptr<ch::AdService> adService_;
    std::unique_ptr<StandInOutlets> standIns_;
    GameOutlets outlets_;
    BackendContext* backend_ = nullptr;
    ch::Node* play_ = nullptr;  // "game": the play objects, inactive until configured
    CubeManager* cubeManager_ = nullptr;
    CubeCreate* cubeCreate_ = nullptr;
    CubeTouch* cubeTouch_ = nullptr;
    GameDataManager* gameData_ = nullptr;
    TaskDataManager* taskData_ = nullptr;
    RobloxShopTasks* shopTasks_ = nullptr;
    ADManager* adManager_ = nullptr;
    SoundManager* soundManager_ = nullptr;
    GetSystemData* systemData_ = nullptr;
    int openPopUps_ = 0;
    bool frozenForAd_ = false;  // the countdown stands still while a full-screen ad is up
};
