/*
 * Builds the board and feeds it rows of numbered cubes. init measures the cells, lays the grid
 * with its side walls, then fills it from the guide's script, the saved game or three generated
 * rows. After that addNewCubeItem brings in rows: the row waiting below the grid gets its real
 * numbers and links, ADD is broadcast, and placeholder cubes are made for the next row. Cubes and
 * cells live in CubeManager's lists, which the number and link choices read back. Row numbers come
 * from the engine's random source, so adding or reordering a draw changes later rows.
 */
#include "board/CubeCreate.h"
#include "board/ContactLayers.h"

#include <algorithm>

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "board/CubeItem.h"
#include "board/CubeItemBg.h"
#include "board/CubeManager.h"
#include "board/CubeMergeEvent.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

using board::makeLocation;

namespace {
// Dereferences without a check, so this engine must have its CubeManager before the board is
// built.
CubeManager& cm(const ch::Engine& e) {
    return *CubeManager::instance(e);
}
bool guideFinished(const ch::Engine& e) {
    return cm(e).guideStored();
}
std::string nowText(ch::Engine& e) {
    return DateText::general(e.calendar().now());
}
}  // namespace

void CubeCreate::awake() {
    OneInstance::awake();
}
void CubeCreate::onDestroy() {
    OneInstance::onDestroy();
}

// Numbers start at 1 and the list at 0, so number 3 takes entry 2. A number outside the list gets
// a made-up name such as "cube_30".
std::string CubeCreate::cubeFace(int number) const {
    auto& list = cm(engine()).cubeSpriteList;
    if (number < 1 || number > static_cast<int>(list.size()))
        return "cube_" + std::to_string(number);
    return list[number - 1];
}

// The order matters: getSize sets the cube size the grid is laid with, and the grid supplies the
// positions new cubes are placed at. Storing the current time restarts the wait for a cash cube,
// though isFirst still lets the first added row have one.
void CubeCreate::init() {
    isFirst = true;
    getSize();
    createCubeItemBg();
    if (!guideFinished(engine()))
        newUserInit();
    else
        initCubeItem();
    SaveDataManger::of(engine()).SetString(Config::cash_lasttime, nowText(engine()));
}

void CubeCreate::getSize() {
    float bgW = bgSize.x;
    cubeBG_w = bgW;
    // The width left after two margins and the gaps between columns, split evenly. With width 6.4,
    // margins 0.2, gaps 0.1 and 6 columns: (6.4 - 0.4 - 0.5) / 6, about 0.917.
    cube_x =
        (bgW - 2 * space2 - space1 * static_cast<float>(x_count - 1)) / static_cast<float>(x_count);
    // The builder spans the background exactly, so its scale is 1.
    if (thisScale == 0) thisScale = 1;
    cube_scale_x = cube_x / cellTextureSize * 0.95f / thisScale;
}

void CubeCreate::createCubeItemBg() {
    // With cells already listed, a second init adds neither another grid nor more walls.
    if (!cm(engine()).cubeItemBGList.empty()) return;
    float bgW = bgSize.x, bgH2 = bgSize.y / 2, bgY = bgCentre.y;
    // The theme's picture behind the cells, shown while a theme is on.
    ch::Node* theme = node()->addChild("BG1");
    theme->setWorldPosition({bgCentre.x, bgCentre.y, 0});
    auto& themeSprite = theme->addSprite();
    themeSprite.size = {bgSize.x + 0.3f, bgSize.y + 0.3f};
    themeSprite.sortingLayer = "bg";
    themeSprite.sortingOrder = -1;
    theme->setActive(false);
    cm(engine()).themeBG = theme;
    for (int i = 0; i < y_count; ++i)
        for (int j = 0; j < x_count; ++j) {
            ch::Node* n = node()->addChild("CubeItemBg");
            n->localScale = {cube_scale_x, cube_scale_x, 1};
            float x = space2 - bgW / 2 + static_cast<float>(j) * (cube_x + space1) + cube_x / 2;
            // Row 0 is the lowest. From the background's bottom edge, go up half the height that
            // rows and gaps leave over, which centres the grid, then one pitch per row and half a
            // cell to its middle.
            float y = (bgY - bgH2) +
                      (2 * bgH2 - cube_x * static_cast<float>(y_count) -
                       space1 * static_cast<float>(y_count - 1)) /
                          2 +
                      static_cast<float>(i) * (cube_x + space1) + cube_x / 2;
            n->setWorldPosition({x, y, 0});
            auto& sprite = n->addSprite();
            sprite.picture = "baseCubeBgSprite";
            sprite.sortingLayer = "bg";
            auto* cell = n->addBehaviour<CubeItemBg>();
            Location loc = makeLocation(j, i);
            cell->location = loc;
            cell->makeBodies({x, y}, cube_x / 2);
            cm(engine()).cubeItemBGList.set(loc, cell);
            // Start points of the incoming row, pushed in column order because cellPosition
            // indexes them by x.
            if (i == 0) initPointList.push_back({x, y - (cube_x + space2), 0});
        }
    // The board's side edges keep a carried group over the columns.
    auto& ph = engine().physics();
    float gridH = cube_x * static_cast<float>(y_count) + space1 * static_cast<float>(y_count - 1);
    for (int side : {-1, 1}) {
        ch::BodyDef def;
        // The box reaches 0.25 to each side of its centre, so its inner face lies on the
        // background's edge at bgW / 2. gridH serves as the half height, making the wall twice as
        // tall as the grid.
        def.position = {static_cast<float>(side) * (bgW / 2 + 0.25f), bgY};
        ch::BodyId wall = ph.createBody(def);
        ph.addBox(wall, ch::boxFixture({0.25f, gridH}, board::layers::wall(), 0));
    }
}

// The incoming row has no cells, so its places come from initPointList; other rows ask their cell.
// A location with neither gives a default position.
ch::Vec3 CubeCreate::cellPosition(const Location& loc) const {
    int x = board::locationX(loc), y = board::locationY(loc);
    if (y == board::kIncomingRow && x >= 0 && x < static_cast<int>(initPointList.size()))
        return initPointList[x];
    if (CubeItemBg* c = cm(engine()).cell(loc)) return c->node()->worldPosition();
    return {};
}

void CubeCreate::initCubeItem() {
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_have_save)) {
        std::string why;
        cm(engine()).restoredLinks.clear();
        auto saved = CubeManager::getSaveGameData(SaveDataManger::of(engine()), &why,
                                                  &cm(engine()).restoredLinks);
        if (saved) {
            for (const SaveData& s : *saved) {
                // A saved cube of the highest number is not put back.
                if (s.number == kHighestNumber) continue;
                CubeItem* c = creatOneCubeItem(s.location, s.number, true, s.isGold, s.isPuzzle);
                // Cash and key markers come back as they were saved: the player saw them.
                if (!s.isPuzzle && !s.isGold && s.isCash) c->setMarker(c->CashCubeSprite, true);
                if (s.isKey) c->setMarker(c->KeyCubeSprite, true);
            }
            cm(engine()).restoredBoard = true;
            return;
        }
        ch::Log::warn("CubeCreate: saved board dropped (" + why + "); a new board starts");
        // Without this the next start would try the same rejected save again.
        SaveDataManger::of(engine()).SetBool(Config::Sg_have_save, false);
    }
    // Top row first: the numbers of a row are chosen against the cubes at y + 1, which must
    // already stand.
    for (int y : {1, 0, -1}) {
        auto numbers = getCubeItemNumberList(y);
        for (int c = 0; c < board::kColumns; ++c)
            creatOneCubeItem(makeLocation(c, y), numbers[c], false, false, false);
    }
}

// Lays the guide's fixed opening: row 0 reads 1, 2, 1, empty, 4, 3, and a 5 stands above the 3 in
// column 5. The waiting row comes last because its numbers are chosen against row 0.
void CubeCreate::newUserInit() {
    struct Scripted {
        int x, y, number, index;
    };
    for (Scripted s : {Scripted{0, 0, 1, 1},
                       {1, 0, 2, 2},
                       {2, 0, 1, 3},
                       {4, 0, 4, 4},
                       {5, 0, 3, 5},
                       {5, 1, 5, 6}}) {
        CubeItem* c = creatOneCubeItem(makeLocation(s.x, s.y), s.number, false, false, false);
        c->teach_cube_index = s.index;
        if (s.index == 6 && tuning::cashCubes(engine())) c->setMarker(c->CashCubeSprite, true);
    }
    auto numbers = getCubeItemNumberList(-1);
    for (int c = 0; c < board::kColumns; ++c)
        creatOneCubeItem(makeLocation(c, -1), numbers[c], false, false, false);
}

// Picks six numbers for row y. Each column draws either from the numbers already on the board or
// from the band's range, leaving out the number of the cube above where another choice exists. A
// row without a repeated number then has one column overwritten, so the result holds at least one
// pair.
std::vector<int> CubeCreate::getCubeItemNumberList(int y) {
    auto& rnd = engine().random();
    int nowMax = cm(engine()).nowMax;
    const NumCreate* band = tuning::numBand(engine(), nowMax);
    int m = 1, n = 1;
    double p = 0;
    if (band) {
        m = tuning::toInt(band->m, 1);
        n = tuning::toInt(band->n, 1);
        p = tuning::toDecimal(band->p, 0);
    }
    // The band runs from m to n below the board maximum: with maximum 8, m 1 and n 3 it is 1 to 5.
    // top also limits which board numbers may be drawn again.
    int top = std::min(nowMax, kHighestNumber) - n;
    std::vector<int> range;
    for (int v = m; v <= top; ++v) range.push_back(v);
    // No band for this maximum, or a band whose range is empty: numbers from 1 up to one
    // below the board maximum (at least 1 and 2), so the game goes on with plain rows.
    if (!band || range.empty()) {
        range.clear();
        top = std::max(2, std::min(nowMax, kHighestNumber) - 1);
        for (int v = 1; v <= top; ++v) range.push_back(v);
    }
    // Distinct numbers, so one that stands on the board three times is no likelier than one that
    // stands there once. The waiting row does not count.
    std::vector<int> boardSet;
    for (auto& [loc, c] : cm(engine()).cubeItemList) {
        if (board::locationY(c->location) < 0 || c->number > top) continue;
        if (std::find(boardSet.begin(), boardSet.end(), c->number) == boardSet.end())
            boardSet.push_back(c->number);
    }
    auto removeValue = [](std::vector<int>& v, int value) {
        auto it = std::find(v.begin(), v.end(), value);
        if (it != v.end()) v.erase(it);
    };
    std::vector<int> result;
    for (int c = 0; c < board::kColumns; ++c) {
        std::vector<int> a = boardSet, rc = range;
        if (CubeItem* above = cm(engine()).getCubeitemWithLocation(makeLocation(c, y + 1))) {
            removeValue(a, above->number);
            removeValue(rc, above->number);
        }
        // A one-number range equal to the cube above leaves nothing else to draw.
        if (rc.empty()) rc = range;
        // p is a share of 1: 0.25 gives 25 > d for d from 0 to 24, a 25% chance of a board number.
        // Either branch makes one more draw, so a column costs two draws whichever way it goes.
        int d = rnd.range(0, 100);
        if (p * 100 > d && !a.empty())
            result.push_back(a[rnd.range(0, static_cast<int>(a.size()))]);
        else
            result.push_back(rc[rnd.range(0, static_cast<int>(rc.size()))]);
    }
    bool repeated = false;
    for (int i = 0; i < board::kColumns && !repeated; ++i)
        for (int j = i + 1; j < board::kColumns; ++j)
            if (result[i] == result[j]) repeated = true;
    if (repeated) return result;
    int k = rnd.range(0, board::kColumns);
    std::vector<int> l;
    for (int i = 0; i < board::kColumns; ++i)
        if (i != k) l.push_back(result[i]);
    // The other five numbers all differ here, so removing the one above leaves at least four and
    // the draw below has something to pick from.
    if (CubeItem* above = cm(engine()).getCubeitemWithLocation(makeLocation(k, y + 1)))
        removeValue(l, above->number);
    result[k] = l[rnd.range(0, static_cast<int>(l.size()))];
    return result;
}

// Makes the cube's node, marker children, behaviours and body, and registers it at its location.
// With isSave the markers come from the flags, puzzle before gold; without it the flags are
// ignored and gold is left to chance.
CubeItem* CubeCreate::creatOneCubeItem(const Location& location, int number, bool isSave,
                                       bool isGold, bool isPuzzle) {
    ch::Node* n = node()->addChild("Cube");
    n->setWorldPosition(cellPosition(location));
    n->localScale = {cube_scale_x * 0.85f, cube_scale_x * 0.865f, 1};
    auto& sprite = n->addSprite();
    sprite.sortingLayer = "cube";
    sprite.size = {cellTextureSize, cellTextureSize};
    auto child = [&](const char* name, const char* picture, bool active) {
        ch::Node* c = n->addChild(name);
        auto& s = c->addSprite();
        s.picture = picture;
        s.sortingLayer = "cube";
        s.sortingOrder = 1;
        c->setActive(active);
        return c;
    };
    for (const char* side : {"connect_up", "connect_down", "connect_right", "connect_left"})
        child(side, side, false);
    ch::Node* gold = child("GoldCubeSprite", "marker_gold", false);
    ch::Node* puzzle = child("PuzzleCubeSprite", "marker_puzzle", false);
    ch::Node* cash = child("CashCubeSprite", "marker_cash", false);
    ch::Node* key = child("KeyCubeSprite", "marker_key", false);
    ch::Node* light = child("LightSprite", "cube_light", false);
    ch::Node* lizi = child("lizi", "cube_lizi", false);
    ch::Node* merge = child("mergeObj", "cube_merge", true);

    auto* cube = n->addBehaviour<CubeItem>();
    // A cube weighs 2 to the power of its number: a 3 adds 8. The 64-bit 1 keeps large numbers
    // from overflowing an int.
    cm(engine()).weightMade += 1LL << number;
    cube->GoldCubeSprite = gold;
    cube->PuzzleCubeSprite = puzzle;
    cube->CashCubeSprite = cash;
    cube->KeyCubeSprite = key;
    cube->LightSprite = light;
    cube->lizi = lizi;
    cube->mergeObj = merge;
    auto* ev = n->addBehaviour<CubeMergeEvent>();
    ev->selfCubeItem = cube;
    if (board::locationY(location) == board::kIncomingRow) {
        cube->SetSpriteLayer("cube");
        for (ch::Node* c : n->children())
            if (c->sprite()) c->sprite()->sortingLayer = "cube";
    }
    cube->location = location;
    cube->setNumber(number);
    cm(engine()).addCubeItem(location, cube);
    cube->makeRestingBody();

    if (isSave) {
        if (isPuzzle)
            cube->setMarker(puzzle, true);
        else if (isGold)
            cube->setMarker(gold, true);
    } else if (guideFinished(engine()) || board::locationY(location) < 0) {
        // coin_block_pro is a percentage: 5 beats d from 0 to 4. While the guide is unfinished,
        // cubes in row 0 and above skip this draw.
        int d = engine().random().range(0, 100);
        if (tuning::decimalOf(engine(), &Init::coin_block_pro) > d) cube->setMarker(gold, true);
    }
    return cube;
}

// Gives the waiting placeholders their real numbers, chosen against row 0 just before the row is
// used.
void CubeCreate::setNewCubeNumber() {
    auto numbers = getCubeItemNumberList(-1);
    for (int c = 0; c < board::kColumns; ++c) {
        CubeItem* cube = cm(engine()).getCubeitemWithLocation(makeLocation(c, -1));
        if (!cube) continue;
        cube->canMove = false;
        int v = numbers[c];
        // A cash or key cube does not take these four numbers but the one below: 14 becomes 13.
        if ((cube->cashOn() || cube->keyOn()) && (v == 9 || v == 14 || v == 19 || v == 24)) --v;
        // The placeholder was already counted when it was made, so just the difference is added:
        // from 1 to 5 it is 32 - 2 = 30.
        cm(engine()).weightMade += (1LL << v) - (1LL << cube->number);
        cube->setNumber(v);
    }
}

// Numbers must be set before links, since setAllConnect refuses to join equal numbers. The
// countdown is restarted before linking because setAllConnect may pause it for the knife guide.
// ADD goes out before the fresh cubes are made, as they are registered at the same row -1
// locations.
void CubeCreate::addNewCubeItem() {
    if (cm(engine()).checkCubeYMax()) return;
    GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Whoosh);
    setNewCubeNumber();
    cm(engine()).timeInit();
    setAllConnect();
    cm(engine()).CmDelegate.broadcast(CubeDelegateType::ADD);
    cm(engine()).checkCanBoom();
    std::vector<CubeItem*> fresh;
    for (int c = 0; c < board::kColumns; ++c)
        fresh.push_back(creatOneCubeItem(makeLocation(c, -1), 1, false, false, false));

    const Init& in = tuning::init(engine());
    double mult = 1;
    int balance = SaveDataManger::of(engine()).GetInt(Config::cash_number);
    // The first group whose max exceeds the balance decides, so the groups' order counts. With
    // maxima 100 and 500, a balance of 100 takes the second group; past the last one the factor
    // stays 1.
    for (const CashGroupItem& g : in.cash_group)
        if (tuning::toInt(g.max, 0) > balance) {
            mult = tuning::toDecimal(g.time_multi, 1);
            break;
        }
    ch::DateTime now = engine().calendar().now();
    // A stored time that does not read counts as long ago.
    auto elapsed = GetSystemData::SecDateDiff(
        SaveDataManger::of(engine()).GetString(Config::cash_lasttime), now);
    // The factor stretches the wait: 1.5 with a block time of 60 needs 90 seconds.
    bool due =
        !elapsed || mult * tuning::toDecimal(in.cash_block_time) <= static_cast<double>(*elapsed);
    if ((due || isFirst) && tuning::cashCubes(engine())) {
        isFirst = false;
        SaveDataManger::of(engine()).SetString(Config::cash_lasttime, DateText::general(now));
        int c = engine().random().range(0, board::kColumns);
        CubeItem* cube = fresh[c];
        // The fresh cube may have drawn gold when it was made; clearing first leaves cash as its
        // marker.
        cube->setMarker(cube->PuzzleCubeSprite, false);
        cube->setMarker(cube->GoldCubeSprite, false);
        cube->setMarker(cube->CashCubeSprite, true);
    }
}

// Lists the pairs that may be linked: five side by side in the waiting row and six between it and
// row 0. Pairs with an empty place or already in one group drop out.
std::vector<std::pair<Location, Location>> CubeCreate::getCanConnect() {
    std::vector<std::pair<Location, Location>> all;
    for (int x = 0; x < 5; ++x) all.push_back({makeLocation(x, -1), makeLocation(x + 1, -1)});
    for (int x = 0; x < 6; ++x) all.push_back({makeLocation(x, 0), makeLocation(x, -1)});
    std::vector<std::pair<Location, Location>> result;
    for (auto& [l1, l2] : all) {
        CubeItem* a = cm(engine()).getCubeitemWithLocation(l1);
        CubeItem* b = cm(engine()).getCubeitemWithLocation(l2);
        if (!a || !b) continue;
        a->getAllConnect();
        b->getAllConnect();
        if (std::find(a->groupList.begin(), a->groupList.end(), b) != a->groupList.end()) continue;
        if (std::find(b->groupList.begin(), b->groupList.end(), a) != b->groupList.end()) continue;
        // groupList holds a cube's partners without the cube itself, so two partners in total plus
        // a and b make the largest group, four. A lone cube and one with three partners are
        // refused.
        if (a->groupList.size() + b->groupList.size() > 2) continue;
        result.push_back({l1, l2});
    }
    return result;
}

// Compares each cube of one group with each of the other. The lists are copied so that adding a
// and b does not change the stored groups.
bool CubeCreate::haveSameNum(CubeItem* a, CubeItem* b) {
    a->getAllConnect();
    b->getAllConnect();
    std::vector<CubeItem*> g1 = a->groupList, g2 = b->groupList;
    g1.push_back(a);
    g2.push_back(b);
    for (CubeItem* x : g1)
        for (CubeItem* y : g2)
            if (x->number == y->number) return true;
    return false;
}

void CubeCreate::setAllConnect() {
    auto candidates = getCanConnect();
    if (!candidates.empty()) {
        const linkCreate* band = tuning::linkBand(engine(), cm(engine()).nowMax);
        std::vector<std::string> weights;
        if (band) weights = band->weight;
        // The drawn index sets how many links to make: index 0 asks for one, index 2 for three.
        // With -1 the method ends here, before the knife check.
        int k = GetSystemData::instance(engine())->getWeightIndex(weights);
        if (k == -1) return;
        int total = static_cast<int>(candidates.size());
        auto order = GetSystemData::instance(engine())->GetRandomSequence(total, total);
        int made = 0;
        for (int i : order) {
            auto& [l1, l2] = candidates[i];
            CubeItem* a = cm(engine()).getCubeitemWithLocation(l1);
            CubeItem* b = cm(engine()).getCubeitemWithLocation(l2);
            a->getAllConnect();
            b->getAllConnect();
            // Checked again because links made earlier in this loop enlarge the groups; a pair
            // that fitted at first may now exceed four cubes or share a number. The loop can
            // therefore end with fewer links than asked for.
            if (a->groupList.size() + b->groupList.size() <= 2 && !haveSameNum(a, b)) {
                cm(engine()).setConnectCube(l1, l2);
                if (++made == k + 1) break;
            }
        }
    }
    if (!SaveDataManger::of(engine()).GetBool(Config::Sg_knife) && cm(engine()).nowMax > 10) {
        // Pause first: a guide that closes at once, as in RecordingOutlets, resumes the countdown
        // inside the call, and a later pause would leave it stopped.
        cm(engine()).timePause();
        GameOutlets::of(engine()).guide->showKnifeSkillPanel();
    }
}
