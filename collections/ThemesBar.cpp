/*
 * Runs the theme pages: builds one per theme record, shows the buttons that fit the current
 * picture's state, and carries out purchases, theme switching and the unlock of the next picture.
 * Saved flags and counts per picture id decide that state, and switchButton() reads them afresh
 * after a purchase or a balance change. A purchase hands out a piece through the current
 * PuzzleItem; finishPuzzle() then saves the result, puts the theme on and starts the delayed chain
 * that reveals the next picture. The first-package flag on UIManager changes several of these
 * steps until the chain clears it.
 */
#include "collections/ThemesBar.h"

#include "backend/NetInfoMgr.h"
#include "backend/Tuning.h"
#include "board/CubeManager.h"
#include "collections/PackageManager.h"
#include "collections/PackagePanel.h"
#include "collections/PackageRules.h"
#include "collections/PuzzleItem.h"
#include "collections/ScrollPageTool.h"
#include "economy/GameDataManager.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
bool firstPackage(const ch::Engine& e) {
    const UIManager* ui = UIManager::instance(e);
    return ui && ui->IsFirstPackage;
}
}  // namespace

// Meant to run once: another call would append the pages again and overwrite listener_, leaving
// the earlier listener with no id to remove it by.
void ThemesBar::buildPages() {
    if (auto* data = GameDataManager::instance(engine()))
        listener_ = data->GameDataDelegate.add([this](DataType t, const std::string&) {
            if (t == DataType::GOLD || t == DataType::FRAGMENT) switchButton();
        });
    const NetInfoMgr* net = NetInfoMgr::instance(engine());
    if (!net || !content) return;
    for (const PackageData& p : net->packageList) {
        if (p.category != "theme") continue;
        // Both lists grow together, so one index names the record, the item and the page. The
        // third theme has i = 2 and, with a pageStep of 720, sits at x = 1440 under the name
        // "Page3".
        const int i = static_cast<int>(puzzleDataList.size());
        puzzleDataList.push_back(p);
        ch::Node* pageNode = ui::group(content, "Page" + std::to_string(i + 1), {pageStep * i, 0});
        auto* item = pageNode->addBehaviour<PuzzleItem>();
        item->puzzleBG = ui::image(pageNode, "puzzleBG", "PuzzleFrame/2", {0, 0},
                                   {item->pageWidth, item->pageWidth});
        item->lockImage = ui::group(pageNode, "lockImage");
        ui::image(item->lockImage, "Shade", "ui/round", {0, 0}, {item->pageWidth, item->pageWidth},
                  {0.08f, 0.09f, 0.15f, 0.72f});
        ui::image(item->lockImage, "Lock", "icon/lock", {0, 20}, {150, 150});
        ui::text(item->lockImage, "Hint", "Finish the last picture first", {0, -110}, 28);
        item->initPuzzleItem(p.id);
        puzzleItemList.emplace_back(p.id, item);
    }
}

void ThemesBar::onDestroy() {
    // The listener captures `this`, so it must be gone before the bar is. An id of 0 means that
    // none was added.
    if (auto* data = GameDataManager::instance(engine()); data && listener_)
        data->GameDataDelegate.remove(listener_);
}

// An index outside the list gives null, which lets callers pass the scroll target or pageOf()'s -1
// without checking it first.
PuzzleItem* ThemesBar::page(int index) const {
    if (index < 0 || index >= static_cast<int>(puzzleItemList.size())) return nullptr;
    return puzzleItemList[static_cast<size_t>(index)].second;
}

PuzzleItem* ThemesBar::currentPage() const {
    return page(scrollTool ? scrollTool->targetIndex : 0);
}

int ThemesBar::pageOf(const std::string& id) const {
    for (size_t i = 0; i < puzzleItemList.size(); ++i)
        if (puzzleItemList[i].first == id) return static_cast<int>(i);
    return -1;
}

void ThemesBar::setCounter(int have, int need) {
    screens::setText(cashHaveCountText, std::to_string(have));
    screens::setText(cashNeedCountText, "/" + std::to_string(need));
}

void ThemesBar::onEnable() {
    if (firstPackage(engine())) {
        screens::setActive(NewUserMask, true);
        screens::setActive(NewUserHand, true);
        switchButton();
        // The guide starts two short of four, and unlockOnePieceWithFrag() ends it at the second
        // piece.
        setCounter(2, 4);
    } else {
        after(0.05, [this] {
            const SaveDataManger save = SaveDataManger::of(engine());
            // The first picture that is unlocked but not finished is the one in progress: the
            // counter and the scroll position follow it. A picture cut 3 by 3 with 5 pieces owned
            // shows "5" and "/9".
            for (size_t i = 0; i < puzzleDataList.size(); ++i) {
                const PackageData& p = puzzleDataList[i];
                if (save.GetBool(Config::pz_unlock + p.id) &&
                    !save.GetBool(Config::pz_finish + p.id)) {
                    const int n = package::jigsawOf(p);
                    setCounter(static_cast<int>(save.GetIntArray(Config::pz_have + p.id).size()),
                               n * n);
                    if (scrollTool) scrollTool->SetPositionFromIndex(static_cast<int>(i), false);
                    return;
                }
            }
            if (scrollTool)
                scrollTool->SetPositionFromIndex(static_cast<int>(puzzleDataList.size()), false);
        });
    }
    // The plain mode has no cash reward to count towards.
    screens::setActive(counter, !tuning::cashHidden(engine()));
}

// Shows exactly the listed buttons out of the six and hides the others, so an empty list clears
// them all.
void ThemesBar::buttonChange(const std::vector<ch::Node*>& buttons) {
    for (ch::Node* b : {gold_btn, frag_btn, nogold_btn, adfrag_btn, use_btn, unuse_btn}) {
        bool shown = false;
        for (ch::Node* listed : buttons) shown = shown || listed == b;
        screens::setActive(b, shown);
    }
}

void ThemesBar::switchButton() {
    PuzzleItem* item = currentPage();
    if (!item) {
        buttonChange({});
        return;
    }
    const SaveDataManger save = SaveDataManger::of(engine());
    const std::string& id = item->id;
    // Finished is tested first, then locked; only an unlocked, unfinished picture gets as far as
    // the prices. use_btn is the one shown while this theme is in use, unuse_btn while it is not.
    if (save.GetBool(Config::pz_finish + id)) {
        buttonChange({save.GetString(Config::pz_use) == id ? use_btn : unuse_btn});
        return;
    }
    if (!save.GetBool(Config::pz_unlock + id)) {
        buttonChange({});
        return;
    }
    // The gold price depends on how many pieces of this picture were already bought with gold; the
    // fragment price depends on the record alone.
    const int g =
        package::themeGoldPrice(item->packageData, save.GetInt(Config::pz_gold_count + id));
    const int f = package::themeFragPrice(item->packageData);
    for (ch::Node* b : {gold_btn, nogold_btn})
        if (b) screens::setText(b->find("Price"), std::to_string(g));
    if (frag_btn) screens::setText(frag_btn->find("Price"), std::to_string(f));
    // One gold button and one fragment button are shown. A balance equal to the price is enough:
    // with a price of 300, 299 gives nogold_btn and 300 gives gold_btn.
    buttonChange({save.GetInt(Config::Sg_gold) < g ? nogold_btn : gold_btn,
                  save.GetInt(Config::Sg_frag) < f ? adfrag_btn : frag_btn});
}

void ThemesBar::unlockOnePieceWithGold() {
    PuzzleItem* item = currentPage();
    if (firstPackage(engine()) || !item || !item->canUnlock) return;
    SaveDataManger save = SaveDataManger::of(engine());
    const std::string key = Config::pz_gold_count + item->id;
    // The price is worked out before the count goes up, so the player pays the amount on the
    // button; switchButton() below then shows the price for the new count.
    const int g = package::themeGoldPrice(item->packageData, save.GetInt(key));
    if (auto* data = GameDataManager::instance(engine())) data->subGold(g, "theme");
    save.SetInt(key, save.GetInt(key) + 1);
    item->unlockRandomPiece();
    switchButton();
    screens::sendEvent(engine(), 1223, "1");
}

void ThemesBar::unlockOnePieceWithFrag() {
    PuzzleItem* item = currentPage();
    if (!item || !item->canUnlock) return;
    const bool guide = firstPackage(engine());
    if (guide) screens::setActive(NewUserHand, false);
    if (auto* data = GameDataManager::instance(engine()))
        data->subFrag(package::themeFragPrice(item->packageData));
    ++newUserStopCount;
    screens::sendEvent(engine(), 1223, "2");
    if (guide) {
        // The hand was hidden above for the purchase. After the first piece it comes back to ask
        // for another; after the second, hand and mask both go. IsFirstPackage stays set here and
        // is cleared only after the picture is finished.
        if (newUserStopCount == 2) {
            item->newText = true;
            screens::setActive(NewUserHand, false);
            screens::setActive(NewUserMask, false);
            screens::sendEvent(engine(), 1006);
        } else {
            screens::setActive(NewUserHand, true);
        }
    }
    switchButton();
    item->unlockRandomPiece();
}

void ThemesBar::unlockOnePieceWithAD() {
    PuzzleItem* item = currentPage();
    if (!item || !item->canUnlock) return;
    playRewardVideo(
        engine(),
        [this, item] {
            // Tested again because the picture's state may have changed while the video played.
            if (!item->canUnlock) return;
            switchButton();
            item->unlockRandomPiece();
            screens::sendEvent(engine(), 1223, "3");
        },
        "17");
}

// A toggle on the current page: a theme in use goes back to "base", any other takes over. The
// choice is saved before refreshSkin() so that the board can pick up the new one.
void ThemesBar::usePuzzle(bool needPost) {
    PuzzleItem* item = currentPage();
    if (!item) return;
    SaveDataManger save = SaveDataManger::of(engine());
    const bool off = save.GetString(Config::pz_use) == item->id;
    save.SetString(Config::pz_use, off ? "base" : item->id);
    if (needPost) screens::sendEvent(engine(), 1225, off ? "0" : "1");
    switchButton();
    if (auto* cm = CubeManager::instance(engine())) cm->refreshSkin();
}

void ThemesBar::finishPuzzle(const std::string& id) {
    PackageManager* pm = PackageManager::instance(engine());
    // The package screen is held open while the next picture is being revealed; endFirstPackage()
    // lets it close again.
    if (pm) pm->canClose = false;
    screens::sendEvent(engine(), 1224);
    SaveDataManger save = SaveDataManger::of(engine());
    save.SetBool(Config::pz_finish + id, true);
    // Finishing switches the picture on, even over another theme.
    if (save.GetString(Config::pz_use) == id) save.SetString(Config::pz_use, "base");
    usePuzzle(false);
    const NetInfoMgr* net = NetInfoMgr::instance(engine());
    bool unlocking = false;
    if (net) {
        const auto& list = net->packageList;
        // The next picture is the record right after this one, and only if it is a theme too.
        // Writing j + 1 < size() keeps list[j + 1] in range and also holds for an empty list,
        // where size() - 1 would wrap round.
        for (size_t j = 0; j + 1 < list.size(); ++j) {
            if (list[j].id != id) continue;
            if (list[j + 1].category != "theme") break;
            const std::string next = list[j + 1].id;
            // Saved before any delay or scrolling, so the unlock holds even if the screen goes
            // away before the reveal.
            save.SetBool(Config::pz_unlock + next, true);
            unlocking = true;
            if (j == 0) {
                unlockNext(next);
            } else {
                // Leaves the finished picture in view for half a second, scrolls one page on, and
                // reveals the next picture only when the scroll has ended. `next` is captured by
                // value because the callbacks run after this method has returned.
                after(0.5, [this, next] {
                    const int target = (scrollTool ? scrollTool->targetIndex : 0) + 1;
                    if (scrollTool)
                        scrollTool->SetPositionFromIndex(target, true,
                                                         [this, next] { unlockNext(next); });
                    else
                        unlockNext(next);
                });
            }
            break;
        }
    }
    if (auto* tasks = TaskDataManager::instance(engine())) tasks->unlockPuzzle("theme");
    // The last picture unlocks nothing: the screen is free again at once.
    if (!unlocking) endFirstPackage();
}

void ThemesBar::unlockNext(const std::string& next) {
    after(0.5, [this, next] {
        // For an id without a page, pageOf() gives -1 and page() gives null: the reveal is
        // skipped, but the steps after it still run.
        const int i = pageOf(next);
        if (PuzzleItem* item = page(i)) item->unlockPuzzle(next);
        if (!tuning::cashHidden(engine())) {
            ch::Engine& e = engine();
            // Captures the engine and looks the manager up when it runs, so a PackageManager that
            // has gone by then is simply passed over.
            auto pay = [&e] {
                if (auto* pm = PackageManager::instance(e)) pm->payCash();
            };
            // The second page pays at once; for other pages the payment waits 1.1 seconds after
            // the unlock starts.
            if (i == 1)
                pay();
            else
                after(1.1, pay);
            // The first-package mode ends with the first picture in this mode too, so the
            // package screen can be closed again once the cash reward is taken.
            if (auto* ui = UIManager::instance(engine())) ui->IsFirstPackage = false;
            return;
        }
        endFirstPackage();
    });
}

void ThemesBar::endFirstPackage() {
    if (auto* ui = UIManager::instance(engine())) ui->IsFirstPackage = false;
    if (auto* pm = PackageManager::instance(engine())) pm->canClose = true;
    // Only the mode without cash closes the panel from here, and only after canClose has been set.
    if (!tuning::cashHidden(engine())) return;
    if (auto* ui = UIManager::instance(engine()))
        if (auto* panel = ui->popUp<PackagePanel>()) panel->closeAction(true);
}
