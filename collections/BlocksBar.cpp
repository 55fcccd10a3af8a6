/*
 * Runs the block skin tab: it fills the grid from the save, prices the next skin and unlocks one
 * at random for gold, fragments or an advert. The three buying paths meet in unlockBlock, which
 * stores the new skin first and then plays the reveal. PackageManager's canClose is false from
 * that point until the reveal's last tween, and the buying paths refuse to start meanwhile. Button
 * states are derived from the save by switchButton, so it has to run after a change to counts or
 * balances.
 */
#include "collections/BlocksBar.h"

#include <string>

#include "backend/NetInfoMgr.h"
#include "board/CubeManager.h"
#include "collections/BlockScrollPageTool.h"
#include "collections/PackageManager.h"
#include "collections/PackageRules.h"
#include "economy/GameDataManager.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr ch::Color kLit{1.0f, 0.86f, 0.42f, 1};
constexpr ch::Color kNormal{0.86f, 0.88f, 0.95f, 1};

// Without a PackageManager nothing counts as locked.
bool locked(const ch::Engine& e) {
    const PackageManager* pm = PackageManager::instance(e);
    return pm && !pm->canClose;
}
}  // namespace

// Splits the index into row and column: with six skins to a row, index 8 is row 1, column 2. A
// negative or too large index gives an item with no nodes, so callers test boardImage first.
BlockItem BlocksBar::getBlocksItem(int index) const {
    BlockItem item;
    if (!Content || index < 0) return item;
    const size_t r = static_cast<size_t>(index / package::kSkinsPerRow);
    const size_t c = static_cast<size_t>(index % package::kSkinsPerRow);
    if (r >= Content->childCount() || c >= Content->child(r)->childCount()) return item;
    item.boardImage = Content->child(r)->child(c);
    item.blockImage = item.boardImage->find("BlcokImage");
    item.lockObj = item.boardImage->find("LockImage");
    return item;
}

void BlocksBar::start() {
    if (const NetInfoMgr* net = NetInfoMgr::instance(engine()))
        for (const PackageData& p : net->packageList)
            if (p.category == "block") {
                // Copies the first "block" record and stops; switchButton and the buying paths
                // take their prices from this copy.
                blockData = p;
                break;
            }
    screens::onClick(gold_btn, [this] { unlockBlockWithGold(); });
    screens::onClick(frag_btn, [this] { unlockBlockWithFrag(); });
    screens::onClick(adfrag_btn, [this] { unlockBlockWithAD(); });
    screens::onClick(useSkinButton, [this] { useBlockSkin(); });
    showSwitch();
    initBlocks();
    // Set once blockData has been looked up, so that onEnable does not price the buttons before
    // it.
    ready_ = true;
    switchButton();
    if (blockScroll)
        blockScroll->SetPositionFromIndex(
            SaveDataManger::of(engine()).GetInt(Config::bl_unlock_count) / package::kSkinsPerRow,
            false);
}

void BlocksBar::onEnable() {
    const int count = SaveDataManger::of(engine()).GetInt(Config::bl_unlock_count);
    if (blockScroll) blockScroll->SetPositionFromIndex(count / package::kSkinsPerRow, false);
    // Shows progress towards the next payout, which comes with every third skin: 7 unlocked skins
    // show 1.
    screens::setText(cashHaveCountText, std::to_string(count % 3));
    screens::setText(cashNeedCountText, "/3");
    // The very first showing comes before start has found the record; start runs it then.
    if (!isFirstOpen && ready_) switchButton();
    isFirstOpen = false;
}

// Only the rows in the view's window show: the current row in the middle.
void BlocksBar::update(float) {
    if (!Content) return;
    // Half the visible height plus a margin of 1, so a row lying right on the edge stays active.
    // With a step of 100 and three rows shown the limit is 151: rows at -100, 0 and 100 show, one
    // at 200 does not.
    const float window = kRowStep * kRowsShown / 2 + 1;
    for (ch::Node* row : Content->children()) {
        const float y = Content->localPosition.y + row->localPosition.y;
        row->setActive(y <= window && y >= -window);
    }
}

void BlocksBar::showSwitch() {
    if (UseSkinImage && UseSkinImage->image()) {
        const bool on = SaveDataManger::of(engine()).GetBool(Config::bl_useskin);
        UseSkinImage->image()->picture = on ? "icon/check" : "icon/close";
        UseSkinImage->image()->color =
            on ? ch::Color{0.3f, 0.78f, 0.43f, 1} : ch::Color{0.6f, 0.63f, 0.7f, 1};
    }
}

// Cells fill in the order of unlocking, not by skin: cell c shows the c-th entry of the stored
// list.
void BlocksBar::initBlocks() {
    const SaveDataManger save = SaveDataManger::of(engine());
    const int count = save.GetInt(Config::bl_unlock_count);
    const std::vector<int32_t> owned = save.GetIntArray(Config::bl_unlock_list);
    for (int c = 0; c < package::kSkinCount; ++c) {
        BlockItem cell = getBlocksItem(c);
        if (!cell.boardImage) continue;
        // Both tests are needed: a stored count larger than the list would otherwise read past its
        // end.
        const bool have = c < count && c < static_cast<int>(owned.size());
        if (cell.boardImage->image()) cell.boardImage->image()->color = kNormal;
        screens::setActive(cell.lockObj, !have);
        screens::setActive(cell.blockImage, have);
        // Stored skins count from 0 and pictures from 1, so a stored 4 shows "Blocks/5".
        if (have && cell.blockImage && cell.blockImage->image())
            cell.blockImage->image()->picture =
                "Blocks/" + std::to_string(owned[static_cast<size_t>(c)] + 1);
    }
    if (count <= package::kMostSkins)
        if (BlockItem next = getBlocksItem(count); next.boardImage && next.boardImage->image())
            next.boardImage->image()->color = kLit;
}

void BlocksBar::switchButton() {
    const SaveDataManger save = SaveDataManger::of(engine());
    if (save.GetInt(Config::bl_unlock_count) >= package::kMostSkins) {
        // At the limit nothing is left to buy, so all four buttons go and no price is worked out.
        for (ch::Node* b : {gold_btn, frag_btn, nogold_btn, adfrag_btn})
            screens::setActive(b, false);
        return;
    }
    // Gold and fragment purchases have separate counters, so buying with one does not change the
    // count that the other's price is based on.
    const int g = package::blockGoldPrice(blockData, save.GetInt(Config::bl_goldcount));
    const int f = package::blockFragPrice(blockData, save.GetInt(Config::bl_fragcount));
    for (ch::Node* b : {gold_btn, nogold_btn})
        if (b) screens::setText(b->find("Price"), std::to_string(g));
    if (frag_btn) screens::setText(frag_btn->find("Price"), std::to_string(f));
    const bool gold = save.GetInt(Config::Sg_gold) >= g;
    const bool frag = save.GetInt(Config::Sg_frag) >= f;
    // One button of each pair shows: gold_btn or nogold_btn, and frag_btn or the advert in its
    // place.
    screens::setActive(gold_btn, gold);
    screens::setActive(nogold_btn, !gold);
    screens::setActive(frag_btn, frag);
    screens::setActive(adfrag_btn, !frag);
}

// Does not test the balance itself; it relies on switchButton showing gold_btn only when the gold
// covers the price. The price uses the count before this purchase, and the closing switchButton
// shows the next one.
void BlocksBar::unlockBlockWithGold() {
    if (locked(engine())) return;
    SaveDataManger save = SaveDataManger::of(engine());
    const int bought = save.GetInt(Config::bl_goldcount);
    if (auto* data = GameDataManager::instance(engine()))
        data->subGold(package::blockGoldPrice(blockData, bought), "block_skin");
    save.SetInt(Config::bl_goldcount, bought + 1);
    unlockBlock();
    switchButton();
}

void BlocksBar::unlockBlockWithFrag() {
    if (locked(engine())) return;
    SaveDataManger save = SaveDataManger::of(engine());
    const int bought = save.GetInt(Config::bl_fragcount);
    if (auto* data = GameDataManager::instance(engine()))
        data->subFrag(package::blockFragPrice(blockData, bought));
    save.SetInt(Config::bl_fragcount, bought + 1);
    unlockBlock();
    switchButton();
}

void BlocksBar::unlockBlockWithAD() {
    if (locked(engine())) return;
    playRewardVideo(
        engine(),
        [this] {
            // Tested again because the advert ends later, when another unlock may already be
            // playing.
            if (locked(engine())) return;
            unlockBlock();
            switchButton();
        },
        "17");
}

// Off the home panel the live board's nowMax counts. On it, or without a board, the save answers:
// the saved game's maximum if there is one, otherwise the stored Sg_max_number.
int BlocksBar::highestNumber() const {
    const UIManager* ui = UIManager::instance(engine());
    const bool home = ui && ui->homePanel && ui->homePanel->activeInHierarchy();
    if (!home)
        if (const CubeManager* cm = CubeManager::instance(engine())) return cm->nowMax;
    const SaveDataManger save = SaveDataManger::of(engine());
    return save.GetBool(Config::Sg_have_save) ? save.GetInt(Config::Sg_now_max)
                                              : save.GetInt(Config::Sg_max_number);
}

void BlocksBar::unlockBlock() {
    SaveDataManger save = SaveDataManger::of(engine());
    const int c = save.GetInt(Config::bl_unlock_count);
    // Returns before canClose is cleared, since no reveal would follow to set it again.
    if (c >= package::kMostSkins) return;
    if (auto* pm = PackageManager::instance(engine())) pm->canClose = false;
    // The skin is drawn and stored before anything moves, so a stop loses nothing.
    std::vector<int32_t> owned = save.GetIntArray(Config::bl_unlock_list);
    const std::vector<int> candidates = package::skinCandidates(owned, highestNumber());
    // The upper bound passed is the last index, so four candidates draw from 0 to 3.
    const int skin = candidates[static_cast<size_t>(
        engine().random().range(0, static_cast<int>(candidates.size()) - 1))];
    owned.push_back(skin);
    save.SetIntArray(Config::bl_unlock_list, owned);
    save.SetInt(Config::bl_unlock_count, c + 1);
    // Unlocking a skin while skins are switched off switches them on, so the new one can be seen.
    if (!save.GetBool(Config::bl_useskin)) {
        save.SetBool(Config::bl_useskin, true);
        showSwitch();
    }
    if (auto* cm = CubeManager::instance(engine())) cm->refreshCubeSkin();
    // Takes c and skin by value: by the time it runs, the stored count is already c + 1, while the
    // cell to open is still c.
    auto reveal = [this, c, skin] {
        BlockItem cell = getBlocksItem(c);
        if (cell.boardImage && cell.boardImage->image()) cell.boardImage->image()->color = kNormal;
        screens::setActive(cell.lockObj, false);
        if (BlockItem next = getBlocksItem(c + 1); next.boardImage && next.boardImage->image())
            next.boardImage->image()->color = kLit;
        ch::Node* face = cell.blockImage;
        if (!face || !face->image()) return;
        face->image()->picture = "Blocks/" + std::to_string(skin + 1);
        face->setActive(true);
        // Starts from nothing so that the tween below can grow the face to full size in half a
        // second.
        face->localScale = {0, 0, 1};
        if (newEffect) {
            newEffect->setWorldPosition(face->worldPosition());
            newEffect->setActive(true);
        }
        screens::playUISound(engine(), AudioClipName::Puzzle_PackageFinishPuzzle);
        engine().tweens().scale(face, {1, 1, 1}, 0.5).setTarget(face).onComplete([this, face] {
            const int count = SaveDataManger::of(engine()).GetInt(Config::bl_unlock_count);
            face->image()->floatParams["_LightPower"] = 1;
            // A completed set shows as 3 rather than 0: the sixth skin gives "3" and "/3", the
            // seventh gives "1".
            screens::setText(cashHaveCountText, std::to_string(count % 3 == 0 ? 3 : count % 3));
            screens::setText(cashNeedCountText, "/3");
            engine()
                .tweens()
                .valueFromTo(
                    -0.3f, 0.3f,
                    [face](float v) {
                        if (face->image()) face->image()->floatParams["_LightOffset"] = v;
                    },
                    1)
                .setTarget(face)
                .onComplete([this, face, count] {
                    if (auto* tasks = TaskDataManager::instance(engine()))
                        tasks->unlockPuzzle("block");
                    // The two light parameters exist only for the sweep and are removed, so the
                    // face is drawn without them afterwards.
                    face->image()->floatParams.erase("_LightPower");
                    face->image()->floatParams.erase("_LightOffset");
                    screens::setActive(newEffect, false);
                    // Ends the lock taken in unlockBlock; buying is possible again from here.
                    if (auto* pm = PackageManager::instance(engine())) pm->canClose = true;
                    if (count % 3 == 0) {
                        if (auto* pm = PackageManager::instance(engine())) pm->payCash();
                        // Leaves the full count visible for 0.3 seconds after the payout before
                        // the next set starts at 0.
                        after(0.3, [this] {
                            screens::setText(cashHaveCountText, "0");
                            screens::setText(cashNeedCountText, "/3");
                        });
                    }
                });
        });
    };
    // The scroller gets the reveal as its callback along with the row of the new cell, because
    // update switches off rows outside the window.
    if (blockScroll)
        blockScroll->SetPositionFromIndex(c / package::kSkinsPerRow, true, reveal);
    else
        reveal();
}

void BlocksBar::useBlockSkin() {
    SaveDataManger save = SaveDataManger::of(engine());
    // Stored before showSwitch, which reads the flag back from the save to choose its icon.
    save.SetBool(Config::bl_useskin, !save.GetBool(Config::bl_useskin));
    showSwitch();
    if (auto* cm = CubeManager::instance(engine())) cm->refreshCubeSkin();
}
