/*
 * Steps the game by fixed ticks, so tests run on game time and not on the machine's clock. The
 * pointer calls share pointer_: press sets it, dragTo moves it on from there, and release lifts at
 * the last point, so they belong in that order. Board helpers go straight to the game's managers
 * and bypass the pointer.
 */
#include "tests/harness/Harness.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "board/CubeCreate.h"
#include "board/CubeTouch.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

std::string configWith(const std::function<void(nlohmann::json&, nlohmann::json&)>& edit) {
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/resources/LocationData.json");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(ss.str());
    // The tuning record is JSON held as a string inside the JSON, so it is parsed separately and
    // dumped back as a string. That write replaces anything edit puts in data["init"] itself.
    nlohmann::json init = nlohmann::json::parse(doc["data"]["init"].get<std::string>());
    edit(init, doc["data"]);
    doc["data"]["init"] = init.dump();
    return doc.dump();
}

Harness::Harness(uint64_t seed, std::optional<std::string> config, bool guideDone) {
    if (guideDone) {
        // The flags go into the store before the game is made on it, so it starts with them set.
        SaveDataManger save{store};
        save.SetBool(Config::Sg_new_user, true);
        save.SetBool(Config::Sg_knife, true);
        save.SetBool(Config::Sg_clock, true);
    }
    game = std::make_unique<Game>(&store, seed, std::move(config));
    recorder.record(*game);
    game->tick(Game::kFrame);
}

void Harness::relaunch() {
    // The recorder is attached again after the restart. No frame runs here, unlike in the
    // constructor.
    Game::restart(game);
    recorder.record(*game);
}

void Harness::play(int startMax) {
    game->startLevel(startMax);
    game->tapToPlay();
    frames(1);
}

void Harness::clearBoard() {
    auto& m = board();
    // Loops over a copy, so destroying cubes can't disturb the iteration.
    for (CubeItem* c : std::vector<CubeItem*>(m.livingCubes)) m.cubeDestory(c);
    frames(1);
}

CubeItem* Harness::place(int x, int y, int n) {
    return game->cubeCreate().creatOneCubeItem(board::makeLocation(x, y), n, true, false, false);
}

void Harness::link(int x1, int y1, int x2, int y2) {
    board().setConnectCube(board::makeLocation(x1, y1), board::makeLocation(x2, y2));
}

CubeItem* Harness::at(int x, int y) {
    return board().getCubeitemWithLocation(board::makeLocation(x, y));
}

std::string Harness::column(int x) {
    // Finds the highest cube first, so only gaps below it show: cubes 1 at row 0 and 5 at row 3
    // give "1,-,-,5". An empty column gives "".
    int top = -1;
    for (int y = 0; y < board::kRows; ++y)
        if (at(x, y)) top = y;
    std::string s;
    for (int y = 0; y <= top; ++y) {
        if (!s.empty()) s += ",";
        CubeItem* c = at(x, y);
        s += c ? std::to_string(c->number) : "-";
    }
    return s;
}

void Harness::press(ch::Vec2 world) {
    pointer_ = world;
    game->pointerDown(world);
    frames(1);
}

// With step 0.1, a drag of 0.25 makes three moves: 0.1, 0.1, then exactly onto the target. The
// step must be above zero, or the loop never gets nearer.
void Harness::dragTo(ch::Vec2 world, float step) {
    for (;;) {
        ch::Vec2 d = world - pointer_;
        float len = d.length();
        if (len <= step) {
            pointer_ = world;
            game->pointerMove(pointer_);
            frames(1);
            break;
        }
        pointer_ = pointer_ + d * (step / len);
        game->pointerMove(pointer_);
        frames(1);
    }
    frames(3);  // the held body catches up with the pointer
}

void Harness::release() {
    game->pointerUp(pointer_);
    frames(1);
}

// The result of settle is dropped, so a board still moving at its time limit goes unreported here.
void Harness::move(int x, int y, ch::Vec2 to) {
    press(cell(x, y));
    dragTo(to);
    release();
    settle();
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) game->tick(Game::kFrame);
}
