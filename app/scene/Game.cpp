#include "app/scene/Game.h"

#include <cmath>

#include "ads/ADManager.h"
#include "ads/AdService.h"
#include "app/scene/SoundScene.h"
#include "app/scene/StandInOutlets.h"
#include "backend/AttributionManager.h"
#include "backend/BackendContext.h"
#include "backend/BackendStatus.h"
#include "backend/NetInfoMgr.h"
#include "backend/PostEventScript.h"
#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeItemBg.h"
#include "board/CubeManager.h"
#include "board/CubeTouch.h"
#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxShopTasks.h"
#include "economy/CaseKeyDatamanager.h"
#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "economy/TaskDataManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "guide/NewPlaySkill.h"
#include "guide/NewUser.h"
#include "rewards/PayoutRequests.h"
#include "screens/GamePanel.h"
#include "screens/SoundManager.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/GetSystemData.h"
#include "storage/KeyValueStore.h"
#include "storage/SaveDataManger.h"

Game::Game(ch::KeyValueStore* store, GameOptions options) : store_(store) {
    build(options);
}

Game::Game(ch::KeyValueStore* store, uint64_t seed, std::optional<std::string> configDocument)
    : store_(store) {
    GameOptions o;
    o.seed = seed;
    o.configDocument = std::move(configDocument);
    build(o);
}

// Runs once per game, from either constructor. Most of the options are kept in members because
// restart() needs them to build the successor; the calendar is moved out, so the options cannot be
// used for a second build.
void Game::build(GameOptions& options) {
    seed_ = options.seed;
    configDocument_ = options.configDocument;
    start_ = options.start;
    switches_ = options.switches;
    makeAdService_ = options.makeAdService;
    adSettings_ = options.ads;
    withScreens_ = options.screens;
    screenSettings_ = options.screenSettings;
    ch::EngineOptions eo;
    eo.seed = seed_;
    eo.screenSize = {kScreenWidth, kScreenHeight};
    eo.sortingLayers = {"Default", "bg", "cube", "select", "ui"};
    // 1280 pixels over 10 world units gives 128 pixels per unit, the same figure as the canvas
    // scale on the next line. Change the screen height, this value and that scale together, or
    // screens and board no longer line up.
    eo.viewHeight = 10;
    eo.canvasUnitsPerWorldUnit = 128;
    engine_ = std::make_unique<ch::Engine>(eo);
    // The store is handed over before any node exists, so behaviours added below can already look
    // it up through the engine.
    SaveDataManger::give(*engine_, store_);
    engine_->camera().setScreenSize({kScreenWidth, kScreenHeight});
    if (options.calendar)
        engine_->setCalendar(std::move(options.calendar));
    else
        engine_->useEngineCalendar(options.start);
    ch::KeyValueStore* store = store_;
    // Captures the store pointer rather than the game, so the hook depends only on the store,
    // which must outlive the engine.
    engine_->addFrameEndHook([store] { store->commit(); });

    backend_ = options.backend;
    if (backend_) {
        // The back end may ask for this before the board is built and then gets 0. The lambda
        // holds this game's address, which is why the destructor clears it.
        backend_->allTime = [this] { return cubeManager_ ? cubeManager_->allTime : 0.0f; };
        BackendContext::give(*engine_, backend_);
    }

    standIns_ = std::make_unique<StandInOutlets>(*engine_);
    outlets_ = standIns_->all();
    // The engine receives the address of outlets_, not a copy. Later changes are therefore made
    // inside this same object, and no new hand-over is needed.
    GameOutlets::give(*engine_, &outlets_);

    ch::Node& root = engine_->root();
    audio_ = options.audio;
    haptics_ = options.haptics;
    ch::AudioDevice* audio = audio_;
    if (!audio) {
        ch::Engine* engine = engine_.get();
        // Playback time is read from the engine, so silent sounds last as long in game time as
        // real ones, however fast the frames are ticked.
        silentAudio_ = std::make_unique<ch::SilentAudio>([engine] { return engine->time(); });
        audio = silentAudio_.get();
    }
    soundManager_ = buildSoundScene(root, *audio, options.haptics);
    outlets_.sound = soundManager_;
    systemData_ = root.addChild("GetSystemData")->addBehaviour<GetSystemData>(switches_);
    root.addChild("AttributionManager")->addBehaviour<AttributionManager>();
    root.addChild("PostEventScript")->addBehaviour<PostEventScript>();

    // The play objects wait under "game" until a configuration is applied: nothing that
    // reads it may run before.
    play_ = root.addChild("game");
    play_->setActive(false);
    NetInfoMgr* net = NetInfoMgr::GetInstance(*engine_);
    net->game = play_;
    // Registered before any configuration is applied, because that can happen further down in this
    // same call; a hook added later would miss it and the board would never be built.
    net->onReady.push_back([this] { buildPlay(); });
    // The loading screen runs before the configuration is applied, above everything.
    if (withScreens_) {
        // Hangs under the root and not under "game", since that node is inactive at this point and
        // would keep its children hidden.
        ch::Node* canvas = makeCanvas(&root, "LoadingCanvas");
        buildLoadingPanel(canvas);
        loading_ = canvas->find("LoadingPanel");
    }

    if (configDocument_) {
        // An empty string means success. A document that fails is logged and remembered for
        // configError(), and construction carries on; offline, the packaged default then takes its
        // place.
        configError_ = net->applyDocumentText(*configDocument_);
        if (!configError_.empty())
            ch::Log::warn("Game: configuration not applied: " + configError_);
    }
    // Offline the packaged default stands in at once; online NetInfoMgr decides on its start.
    const bool online = backend_ && backend_->online();
    if (!online && !net->ready) net->applyPackagedDefault();
}

void Game::buildPlay() {
    // The board pointer doubles as the "already built" mark, so a further configuration does not
    // create a second set of managers.
    if (cubeManager_) return;
    // The ad gateway is configured before it is switched on: it starts the service then.
    ch::Node* ads = play_->addChild("ADManager");
    ads->setActive(false);
    adManager_ = ads->addBehaviour<ADManager>();
    if (makeAdService_) {
        ch::AdHost host;
        host.engine = engine_.get();
        host.appAway = [this](bool away) { adAway(away); };
        adService_ = makeAdService_(host);
    }
    adManager_->settings = adSettings_;
    adManager_->service = adService_.get();
    ads->setActive(true);
    GameOutlets o = outlets_;
    o.ads = adManager_;
    setOutlets(o);
    gameData_ = play_->addChild("GameDataManager")->addBehaviour<GameDataManager>();
    GameOutlets withCash = outlets_;
    withCash.cash = play_->addChild("CashDataManager")->addBehaviour<CashDataManager>();
    setOutlets(withCash);
    taskData_ = play_->addChild("TaskDataManager")->addBehaviour<TaskDataManager>();
    GameOutlets withTasks = outlets_;
    withTasks.task = taskData_;
    setOutlets(withTasks);
    play_->addChild("CaseKeyDatamanager")->addBehaviour<CaseKeyDatamanager>();
    // Payout requests left from an earlier run are sent as soon as the back end answers.
    if (withScreens_) play_->addChild("PayoutRequests")->addBehaviour<PayoutRequests>();
    ch::Node* shop = play_->addChild("RobloxShopDataManager");
    shop->addBehaviour<RobloxShopDataManager>();
    // The shop's follow-up tasks count what the daily tasks are told, and the games.
    shopTasks_ = shop->addBehaviour<RobloxShopTasks>();
    // Task calls now arrive at the shop's counter first, with the daily tasks as its inner
    // receiver. The link is set before the outlet is switched over, so no call finds it unset.
    shopTasks_->inner = taskData_;
    GameOutlets withShopTasks = outlets_;
    withShopTasks.task = shopTasks_;
    setOutlets(withShopTasks);
    ch::Node* board = play_->addChild("CubeManager");
    cubeManager_ = board->addBehaviour<CubeManager>();
    cubeCreate_ = board->addBehaviour<CubeCreate>();
    cubeTouch_ = board->addBehaviour<CubeTouch>();
    GameOutlets withBoard = outlets_;
    withBoard.board = cubeManager_;
    setOutlets(withBoard);
    if (withScreens_) {
        // A little smaller than the bare board: the title bar above and the skill row below
        // need their room.
        cubeCreate_->bgSize = {4.7f, 7.0f};
        cubeCreate_->bgCentre = {0, 0.07f};
    }
    // The grid exists from the start, so programs can aim at cells before the first game.
    cubeCreate_->getSize();
    cubeCreate_->createCubeItemBg();
    if (withScreens_) {
        // The screens come last because they are built on managers made above; the game data node
        // is passed in directly.
        screens_ = buildScreens(play_, gameData_->node(), screenSettings_);
        GameOutlets so = outlets_;
        so.ui = screens_.ui;
        so.rewards = screens_.rewards;
        so.animation = screens_.animations;
        so.guide = screens_.guide;
        so.taskTip = screens_.taskTip;
        setOutlets(so);
    }
}

bool Game::loaded() const {
    // Without screens loading_ stays null, which counts as loaded.
    return !loading_ || !loading_->activeSelf();
}

bool Game::escape() {
    return screens_.ui && screens_.ui->escape();
}

std::string Game::backendStatus() const {
    return backendStatusLine(*engine_);
}

Game::~Game() {
    // Writes made since the last frame end are committed first, while everything is still alive.
    if (store_) store_->commit();
    // The service goes first: the manager must not call it while the scene is torn down.
    if (adManager_) adManager_->service = nullptr;
    adService_.reset();
    // The screens and the board go with the engine; calls made while it tears down go to the
    // stand-ins.
    GameOutlets o = outlets_;
    if (screens_.ui) {
        o.ui = nullptr;
        o.rewards = nullptr;
        o.animation = nullptr;
        o.guide = nullptr;
        o.taskTip = nullptr;
    }
    // Only the game's own task receivers are dropped; one installed from outside through
    // setOutlets() stays in place.
    if (o.task == taskData_ || o.task == shopTasks_) o.task = nullptr;
    o.board = nullptr;
    o.cash = nullptr;
    setOutlets(o);
    // Must follow setOutlets() above: behaviours destroyed here may still call out, and their
    // calls must not land on screens or managers that are already gone.
    engine_.reset();
    // The context outlives this game and may serve the next one.
    if (backend_) backend_->allTime = nullptr;
}

void Game::tick(double dt) {
    engine_->tick(dt);
}

void Game::advance(double seconds) {
    // Rounds to the nearest whole frame: 0.04 s is 2.4 frames, so 2 are run. Less than half a
    // frame runs none.
    long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) tick(kFrame);
}

// Ticks before it looks, so at least one frame passes even when the board is already at rest,
// giving input fed just before a chance to take effect. The default 30 s allows 1800 frames.
bool Game::settle(double maxSeconds) {
    long frames = std::lround(maxSeconds / kFrame);
    for (long i = 0; i < frames; ++i) {
        tick(kFrame);
        if (isSettled()) return true;
    }
    return isSettled();
}

void Game::startLevel(int startMax) {
    if (!ready()) return;
    if (UIManager* ui = screens_.ui) {
        // As the level choice starts a game: home, the choice and any pop-up go, the game
        // screen comes.
        if (ui->homePanel) ui->homePanel->setActive(false);
        if (ui->levelChoosePanel) ui->levelChoosePanel->setActive(false);
        if (ui->WindowGroup)
            for (ch::Node* p : ui->WindowGroup->children()) p->setActive(false);
        ui->showGamePanel(nullptr);
    }
    // The starting maximum is set before init(), so the new board is set up with this value rather
    // than the previous game's.
    cubeManager_->nowMax = startMax;
    cubeManager_->init();
    gameData_->init();
}

void Game::tapToPlay() {
    if (!ready()) return;
    if (screens_.ui) {
        // With screens the tap goes through the panel, so that the panel and the board stay in
        // step. If there is no panel the tap is dropped and does not fall through to the board.
        if (GamePanel* gp = GamePanel::instance(*engine_)) gp->startGame();
        return;
    }
    cubeManager_->tapToPlay();
}
void Game::rise() {
    if (!ready()) return;
    cubeCreate_->addNewCubeItem();
}
void Game::knife() {
    if (!ready()) return;
    cubeManager_->KnifeSkill();
}
void Game::clock() {
    if (!ready()) return;
    cubeManager_->timeInit();
}
void Game::bomb() {
    if (!ready()) return;
    cubeManager_->boomSkill();
}
void Game::revive() {
    if (!ready()) return;
    cubeManager_->revive();
}
void Game::adAway(bool away) {
    if (!ready()) return;
    if (away) {
        background();
        // Left for a rewarded video the board is not paused, yet on a phone nothing runs
        // while the app is away: the countdown and the bubbles stand still until the player is
        // back.
        if (cubeManager_->isTimeStart) {
            cubeManager_->isTimeStart = false;
            GameOutlets::of(*engine_).ui->PauseBubble();
            frozenForAd_ = true;
        }
        return;
    }
    if (frozenForAd_) {
        // Cleared even when the countdown stays stopped, so a later return cannot restart it by
        // mistake.
        frozenForAd_ = false;
        // A pop-up opened by the reward paused the game: its close restarts the countdown.
        if (!cubeManager_->isPause) {
            cubeManager_->isTimeStart = true;
            GameOutlets::of(*engine_).ui->ResumeBubble();
        }
    }
    foreground();
}

void Game::tapSkillGuide(const std::string& skill) {
    if (!ready()) return;
    if (UIManager* ui = screens_.ui) {
        // The guide pop-up on screen takes the tap, as a finger would.
        NewPlaySkill* guidePopUp = skill == "knife"
                                       ? static_cast<NewPlaySkill*>(ui->popUp<KnifeSkillGuide>())
                                       : ui->popUp<ClockSkillGuide>();
        // A pop-up can exist while hidden; only a visible one takes the tap.
        if (guidePopUp && guidePopUp->node()->activeSelf()) {
            guidePopUp->NewSkillOnClick();
            return;
        }
    }
    // The bare board: the guide's first use is free, and its close resumes the countdown.
    SaveDataManger::of(engine()).SetBool(skill, true);
    if (skill == "knife")
        cubeManager_->KnifeSkill();
    else
        cubeManager_->timeInit();
    cubeManager_->timeResume();
}
void Game::background() {
    if (!ready()) return;
    cubeManager_->onBackground();
    adManager_->OnApplicationPause(true);
}
void Game::foreground() {
    if (!ready()) return;
    cubeManager_->onForeground();
    adManager_->OnApplicationPause(false);
}

void Game::openPopUp() {
    if (!ready()) return;
    ++standIns_->screens.openPopUps;
    cubeManager_->timePause();
}

void Game::closePopUp() {
    if (!ready()) return;
    // The count stops at zero, but an extra close still asks the board to resume.
    if (standIns_->screens.openPopUps > 0) --standIns_->screens.openPopUps;
    cubeManager_->timeResume();
}

ch::Vec2 Game::cellCenter(int col, int row) const {
    // Before the grid exists this gives the origin, which is also a valid world point, so check
    // ready() first.
    if (!cubeCreate_) return {};
    return cubeCreate_->cellPosition(board::makeLocation(col, row)).xy();
}

float Game::cellPitch() const {
    if (!cubeCreate_) return 0;
    // Cube width plus the gap: a width of 0.8 and a gap of 0.1 would give 0.9.
    return cubeCreate_->cube_x + cubeCreate_->space1;
}

ch::Vec2 Game::worldToScreen(ch::Vec2 world) const {
    return engine_->camera().worldToScreen(world);
}
ch::Vec2 Game::screenToWorld(ch::Vec2 screen) const {
    return engine_->camera().screenToWorld(screen);
}

void Game::pointerDown(ch::Vec2 world) {
    // The engine's input takes screen pixels, so world points are converted first and then follow
    // the same path as pointerDownScreen().
    engine_->input().pointerDown(worldToScreen(world));
}
void Game::pointerMove(ch::Vec2 world) {
    engine_->input().pointerMove(worldToScreen(world));
}
void Game::pointerUp(ch::Vec2 world) {
    engine_->input().pointerUp(worldToScreen(world));
}
void Game::pointerDownScreen(ch::Vec2 s) {
    engine_->input().pointerDown(s);
}
void Game::pointerMoveScreen(ch::Vec2 s) {
    engine_->input().pointerMove(s);
}
void Game::pointerUpScreen(ch::Vec2 s) {
    engine_->input().pointerUp(s);
}

namespace {
// Copies the values, so the view stays valid after the cube is gone. The caller says whether the
// cube is held.
CubeView viewOf(CubeItem* c, bool held) {
    CubeView v;
    v.loc = c->location;
    v.n = c->number;
    v.gold = c->goldOn();
    v.puzzle = c->puzzleOn();
    v.cash = c->cashOn();
    v.key = c->keyOn();
    v.canMove = c->canMove;
    v.held = held;
    return v;
}
}  // namespace

BoardView Game::board() const {
    BoardView b;
    if (!cubeManager_) return b;
    for (auto& [loc, c] : cubeManager_->cubeItemList) {
        b.cubes.push_back(viewOf(c, false));
    }
    b.links = cubeManager_->linkList();
    for (CubeItem* h : cubeTouch_->heldGroup()) {
        b.cubes.push_back(viewOf(h, true));
        b.held.push_back(h->location);
    }
    b.nowMax = cubeManager_->nowMax;
    b.maxNumberCount = cubeManager_->maxNumberCount;
    b.score = gameData_->score;
    b.combo = gameData_->combo_count;
    b.nowTime = cubeManager_->nowTime;
    b.isTimeStart = cubeManager_->isTimeStart;
    b.isPause = cubeManager_->isPause;
    b.gameOver = cubeManager_->isGameOver;
    return b;
}

bool Game::isSettled() const {
    // No board counts as settled, so settle() succeeds after one frame while the configuration is
    // still awaited. Check ready() to tell the two apart.
    if (!cubeManager_) return true;
    if (cubeTouch_->selectCube) return false;
    for (CubeItem* c : cubeManager_->livingCubes)
        if (!c->gone && !c->canMove) return false;
    if (cubeManager_->pendingEffects > 0) return false;
    if (cubeManager_->resolvePending()) return false;
    if (cubeManager_->timerRunning("waitCheck")) return false;
    // Each background cell has its own "freed" timer, so the cells are checked one by one.
    for (auto& [loc, cell] : cubeManager_->cubeItemBGList)
        if (cell->timerRunning("freed")) return false;
    return true;
}

void Game::commitStore() {
    store_->commit();
}

void Game::restart(std::unique_ptr<Game>& game) {
    ch::KeyValueStore* store = game->store_;
    GameOptions o;
    o.seed = game->seed_;
    o.configDocument = game->configDocument_;
    // Taken from the running clock, so time carries on: a game started at 10:00 and played for 90
    // s is followed by one starting at 10:01:30. It has to be read before the reset destroys the
    // engine.
    o.start = game->engine_->calendar().now();
    o.backend = game->backend_;
    o.switches = game->switches_;
    o.makeAdService = game->makeAdService_;
    o.ads = game->adSettings_;
    o.audio = game->audio_;
    o.haptics = game->haptics_;
    o.screens = game->withScreens_;
    o.screenSettings = game->screenSettings_;
    game->commitStore();
    // The old game must be gone before the new one is built. Plain assignment would destroy it
    // afterwards, and its destructor would then clear the allTime callback the new game had just
    // installed in the shared back end.
    game.reset();
    game = std::make_unique<Game>(store, std::move(o));
}

// This and the next four accessors dereference pointers that are null until buildPlay() has run,
// so call them only once ready() is true. The sound manager exists from construction.
CubeManager& Game::cubeManager() {
    return *cubeManager_;
}
CubeCreate& Game::cubeCreate() {
    return *cubeCreate_;
}
CubeTouch& Game::cubeTouch() {
    return *cubeTouch_;
}
GameDataManager& Game::gameData() {
    return *gameData_;
}
ADManager& Game::adManager() {
    return *adManager_;
}
SoundManager& Game::soundManager() {
    return *soundManager_;
}
void Game::setOutlets(const GameOutlets& o) {
    const GameOutlets s = standIns_->all();
    outlets_.ui = o.ui ? o.ui : s.ui;
    outlets_.rewards = o.rewards ? o.rewards : s.rewards;
    outlets_.task = o.task ? o.task : s.task;
    outlets_.sound = o.sound ? o.sound : soundManager_;
    outlets_.animation = o.animation ? o.animation : s.animation;
    outlets_.attribution = o.attribution ? o.attribution : s.attribution;
    outlets_.events = o.events ? o.events : s.events;
    outlets_.ads = o.ads ? o.ads : s.ads;
    outlets_.guide = o.guide ? o.guide : s.guide;
    outlets_.cash = o.cash ? o.cash : s.cash;
    outlets_.board = o.board ? o.board : s.board;
    outlets_.taskTip = o.taskTip ? o.taskTip : s.taskTip;
}
