/*
 * Runs the collection screen with its theme and block tabs, and builds its whole node tree. build
 * makes the nodes, hands them to the panel and the two bars, and wires the theme tab's presses.
 * While the panel lives, a listener on the game data keeps the balances and red points current.
 * PackageManager's canClose holds back both tab switching and closing, and closeAction decides how
 * play goes on, depending on whether the panel was opened from home or in a game.
 */
#include "collections/PackagePanel.h"

#include <string>

#include "board/CubeManager.h"
#include "collections/BlockScrollPageTool.h"
#include "collections/BlocksBar.h"
#include "collections/PackageManager.h"
#include "collections/PackageRules.h"
#include "collections/ScrollPageTool.h"
#include "collections/ScrollviewPoint.h"
#include "collections/ThemesBar.h"
#include "economy/GameDataManager.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "screens/GamePanel.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void PackagePanel::awake() {
    PopUp::awake();
    if (auto* data = GameDataManager::instance(engine()))
        listener_ = data->GameDataDelegate.add([this](DataType t, const std::string& v) {
            if (t == DataType::GOLD) screens::setText(goldText, v);
            if (t == DataType::FRAGMENT) screens::setText(fragText, v);
            if (t == DataType::THEMEPOINT) screens::setActive(themeRedPoint, v == "show");
            if (t == DataType::BLOCKPOINT) screens::setActive(blockRedPoint, v == "show");
        });
}

void PackagePanel::onDestroy() {
    // The listener captures this panel, so it has to leave the delegate before the panel is gone.
    // The data manager may be absent by then, and a listener that was never added is skipped.
    if (auto* data = GameDataManager::instance(engine()); data && listener_)
        data->GameDataDelegate.remove(listener_);
    PopUp::onDestroy();
}

bool PackagePanel::inGame() const {
    // With no HomePanel set, the answer is that a game is running.
    return !(HomePanel && HomePanel->activeInHierarchy());
}

PopUp::Traits PackagePanel::traits() const {
    // From home there is no game clock to hold.
    return {.pausesClock = inGame(), .openSound = AudioClipName::Puzzle_PopUP};
}

void PackagePanel::onOpen() {
    // The panel shows its own gold balance, so home's counter is hidden here; closeAction brings
    // it back when the panel was opened from home.
    screens::setActive(homePanelGoldValue, false);
    const SaveDataManger save = SaveDataManger::of(engine());
    // The listener reports changes alone, so the opening balances are read from the save.
    screens::setText(goldText, std::to_string(save.GetInt(Config::Sg_gold)));
    screens::setText(fragText, std::to_string(save.GetInt(Config::Sg_frag)));
    if (auto* data = GameDataManager::instance(engine())) data->checkPackage();
}

void PackagePanel::bind() {
    // The path must match the node names given in build: TitleBar with Tab1 for themes and Tab2
    // for blocks.
    for (int i : {1, 2})
        if (ch::Node* b = Window ? Window->find("TitleBar/Tab" + std::to_string(i)) : nullptr)
            onPress(b, [this, i] { titleBarButtonAction(i); });
}

void PackagePanel::titleBarButtonAction(int index) {
    const PackageManager* pm = PackageManager::instance(engine());
    // The lock keeps an unlock animation's tab in view until it ends. Indexes other than 1 and 2
    // are refused before the tabs are touched, as they would hide both.
    if ((pm && !pm->canClose) || (index != 1 && index != 2)) return;
    screens::setActive(themeTab, index == 1);
    screens::setActive(blockTab, index == 2);
    screens::setActive(effectsBar, false);
    // The lit tab reads as the chosen one.
    for (int i : {1, 2})
        if (ch::Node* b = Window ? Window->find("TitleBar/Tab" + std::to_string(i)) : nullptr)
            if (b->image()) b->image()->color = i == index ? ui::colors::blue : ui::colors::grey;
}

void PackagePanel::closeAction(bool isNew) {
    const UIManager* ui = UIManager::instance(engine());
    const PackageManager* pm = PackageManager::instance(engine());
    // Closing is also refused while IsFirstPackage is set, so in both cases the panel stays open
    // and nothing resumes.
    if ((ui && ui->IsFirstPackage) || (pm && !pm->canClose)) return;
    // Read before the close and captured, so the callback acts on where the panel was closed from
    // even if the home screen's state changes in between.
    const bool game = inGame();
    ch::Engine& e = engine();
    auto done = [&e, game, isNew, this] {
        screens::setActive(homePanelGoldValue, !game);
        if (!game) return;
        // A new picture: the banner resumes the game and counts the visit once it has faded.
        if (GamePanel* gp = isNew ? GamePanel::instance(e) : nullptr) {
            // Returning here keeps the clock and the visit count from being handled twice. If
            // there is no GamePanel, a new picture falls through to the two calls below like an
            // ordinary close.
            gp->newTextAction();
            return;
        }
        if (auto* cm = CubeManager::instance(e)) cm->timeResume();
        if (auto* tasks = TaskDataManager::instance(e)) tasks->addPuzzleCount();
    };
    // The close itself leaves the clock alone, because done resumes it, directly or through the
    // banner.
    closeLeavingClock(done);
}

using namespace ui;

namespace {

// A buy button: its label and the price with the currency's picture.
ch::Node* buyButton(ch::Node* parent, const std::string& name, const std::string& icon, ch::Vec2 at,
                    ch::Color color, const std::string& label) {
    // An empty label gives a "0" at size 44, to be replaced by a price; a given label such as
    // "Free" is set a little smaller. The text child is named "Price" in both cases.
    ch::Node* b = button(parent, name, "ui/pill_button", at, {300, 110}, color);
    image(b, "Icon", icon, {-100, 3}, {64, 64});
    if (label.empty())
        text(b, "Price", "0", {20, 3}, 44);
    else
        text(b, "Price", label, {20, 3}, 40);
    return b;
}

// The cash reward counter of a tab, right of the balances: have / need.
ch::Node* counter(ch::Node* tab, ch::Node*& have, ch::Node*& need) {
    // The two text nodes go back through the reference parameters, straight into the calling bar's
    // fields; the group is returned for a caller that wants to handle the counter as a whole.
    ch::Node* c = group(tab, "Counter", {180, 330});
    image(c, "Back", "ui/round", {0, 0}, {230, 60}, {0.2f, 0.23f, 0.33f, 0.9f});
    image(c, "Cash", "icon/cash", {-65, 0}, {46, 46});
    have = text(c, "cashHaveCountText", "0", {10, 0}, 34, colors::gold);
    need = text(c, "cashNeedCountText", "/3", {55, 0}, 34);
    return c;
}

void buildThemes(ch::Node* tab, PackagePanel& panel, PackageManager& pm) {
    ch::Node* view = group(tab, "ScrollView", {0, 60});
    auto* tool = view->addBehaviour<ScrollPageTool>();
    tool->mAxis = eAxis::Horizontal;
    tool->baseRectSize = {720, 480};
    tool->spacing = 0;
    // The scroll tool and its dots carry the same PageType, "themes"; change both together.
    tool->PageType = "themes";
    tool->scrollTransformRect = group(view, "Content");
    ch::Node* dots = group(tab, "Points", {0, -205});
    auto* point = dots->addBehaviour<ScrollviewPoint>();
    point->PageType = "themes";
    tool->scrollPoint = point;

    auto* bar = tab->addBehaviour<ThemesBar>();
    // The bar is reachable both from the panel and from PackageManager, the screen's shared state.
    pm.themesBar = bar;
    panel.themesBar = bar;
    bar->content = tool->scrollTransformRect;
    bar->scrollTool = tool;
    bar->counter = counter(tab, bar->cashHaveCountText, bar->cashNeedCountText);
    bar->gold_btn = buyButton(tab, "gold_btn", "icon/coin", {-160, -300}, colors::orange, "");
    // Shares its place with gold_btn, as adfrag_btn does with frag_btn and unuse_btn with use_btn,
    // so one of a pair should be active at a time or they overlap.
    bar->nogold_btn = buyButton(tab, "nogold_btn", "icon/coin", {-160, -300}, colors::grey, "");
    bar->frag_btn = buyButton(tab, "frag_btn", "icon/piece", {160, -300}, colors::purple, "");
    bar->adfrag_btn =
        buyButton(tab, "adfrag_btn", "icon/video", {160, -300}, colors::magenta, "Free");
    bar->use_btn =
        labelButton(tab, "use_btn", "In use", {0, -300}, {420, 110}, colors::green, "icon/check");
    bar->unuse_btn =
        labelButton(tab, "unuse_btn", "Use as board", {0, -300}, {420, 110}, colors::blue);
    bar->NewUserMask = group(tab, "NewUserMask");
    image(bar->NewUserMask, "Tip", "ui/round", {0, -425}, {560, 70}, {0.09f, 0.1f, 0.16f, 0.85f});
    text(bar->NewUserMask, "Text", "Use your fragments for two pieces", {0, -425}, 28);
    bar->NewUserHand = image(tab, "NewUserHand", "icon/hand", {230, -360}, {110, 110});
    // The new user's tip and hand start hidden.
    bar->NewUserMask->setActive(false);
    bar->NewUserHand->setActive(false);
    // Called once the content, scroll tool, counter and buttons are in the bar's fields; keep it
    // after those assignments.
    bar->buildPages();
    // These callbacks hold a plain pointer to the bar. It sits on the tab and the tool on a child
    // of that tab, so the tool does not outlive it when the tab goes.
    tool->hideActionButtons = [bar] { bar->buttonChange({}); };
    tool->switchButton = [bar] { bar->switchButton(); };
    screens::onClick(bar->gold_btn, [bar] { bar->unlockOnePieceWithGold(); });
    screens::onClick(bar->frag_btn, [bar] { bar->unlockOnePieceWithFrag(); });
    screens::onClick(bar->adfrag_btn, [bar] { bar->unlockOnePieceWithAD(); });
    screens::onClick(bar->use_btn, [bar] { bar->usePuzzle(true); });
    screens::onClick(bar->unuse_btn, [bar] { bar->usePuzzle(true); });
}

void buildBlocks(ch::Node* tab, PackagePanel& panel) {
    ch::Node* view = group(tab, "ScrollView", {0, 110});
    auto* tool = view->addBehaviour<BlockScrollPageTool>();
    tool->mAxis = eAxis::Vertical;
    // The page height is the same constant that spaces the rows below, so one page of scrolling
    // moves the grid by exactly one row.
    tool->baseRectSize = {640, BlocksBar::kRowStep};
    tool->spacing = 0;
    tool->scrollTransformRect = group(view, "Content");
    tool->blackColor = {0.6f, 0.63f, 0.7f, 0.6f};  // readable on the card
    auto* bar = tab->addBehaviour<BlocksBar>();
    panel.blocksBar = bar;
    bar->Content = tool->scrollTransformRect;
    bar->blockScroll = tool;
    // Rounds up so that a part-filled row counts: 25 skins at six a row give 30 / 6 = 5 rows, the
    // last holding just cell 24.
    const int rows = (package::kSkinCount + package::kSkinsPerRow - 1) / package::kSkinsPerRow;
    for (int r = 0; r < rows; ++r) {
        // A page is two rows of the grid seen at once: the row and the next below it.
        ch::Node* rowNode =
            group(bar->Content, "Row" + std::to_string(r), {0, -BlocksBar::kRowStep * r});
        // The second condition ends the last row early, once the skins run out.
        for (int c = 0;
             c < package::kSkinsPerRow && r * package::kSkinsPerRow + c < package::kSkinCount;
             ++c) {
            // Row 2, column 3 is cell 15, at x -250 + 300 = 50. The bar finds cells by child
            // position, so rows and cells must be added in this order with nothing else between
            // them.
            const int index = r * package::kSkinsPerRow + c;
            ch::Node* cell = image(rowNode, "Cell" + std::to_string(index), "ui/round",
                                   {-250.0f + 100 * c, 0}, {92, 92});
            // The face's node name is spelt this way in BlockItem too; renaming it here alone
            // would part the two. The face starts hidden and the lock shows.
            ch::Node* face = image(cell, "BlcokImage", "Blocks/1", {0, 0}, {80, 80});
            face->setActive(false);
            image(cell, "LockImage", "icon/lock", {0, 0}, {44, 44}, colors::inkSoft);
        }
    }
    ch::Node* dots = group(tab, "Points", {0, -80});
    tool->pointGroup = dots;
    // One dot a row, 24 apart and centred on the group: five rows put them at -48, -24, 0, 24 and
    // 48.
    for (int r = 0; r < rows; ++r)
        image(dots, "Point" + std::to_string(r), "ui/circle",
              {-24.0f * (rows - 1) / 2 + 24.0f * r, 0}, {16, 16});
    // Made after the grid, so the glow draws over the cells; it starts hidden.
    bar->newEffect = image(tab, "newEffect", "ui/glow", {0, 0}, {160, 160}, colors::gold);
    bar->newEffect->setActive(false);
    // The group itself is not kept here, unlike in the theme tab: the bar needs just the two
    // texts.
    counter(tab, bar->cashHaveCountText, bar->cashNeedCountText);
    bar->useSkinButton =
        button(tab, "useSkinButton", "ui/pill_button", {0, -175}, {360, 84}, colors::blue);
    bar->UseSkinImage =
        image(bar->useSkinButton, "UseSkinImage", "icon/check", {-130, 3}, {52, 52});
    text(bar->useSkinButton, "Label", "Skins on board", {30, 3}, 32);
    bar->gold_btn = buyButton(tab, "gold_btn", "icon/coin", {-160, -300}, colors::orange, "");
    bar->nogold_btn = buyButton(tab, "nogold_btn", "icon/coin", {-160, -300}, colors::grey, "");
    bar->frag_btn = buyButton(tab, "frag_btn", "icon/piece", {160, -300}, colors::purple, "");
    bar->adfrag_btn =
        buyButton(tab, "adfrag_btn", "icon/video", {160, -300}, colors::magenta, "Free");
}

}  // namespace

ch::Node* PackagePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    // Added to the same node as the panel, so the shared state lives and dies with the screen. The
    // theme tab's builder needs it to register its bar.
    auto& pm = *p->addBehaviour<PackageManager>();
    auto* panel = p->addBehaviour<PackagePanel>();
    const ch::Vec2 size{690, 1120};
    ch::Node* w = popUpCard(p, size, "Collection", colors::purple);
    panel->Window = w;
    panel->CloseButton = popUpClose(w, size);
    ch::Node* bar = group(w, "TitleBar", {0, 420});
    ch::Node* tab1 = button(bar, "Tab1", "ui/pill_button", {-150, 0}, {260, 84}, colors::blue);
    text(tab1, "Label", "Themes", {0, 3}, 34);
    // Red points are children of their tab buttons, so they move and hide with them; the listener
    // in awake turns them on and off.
    panel->themeRedPoint = image(tab1, "RedPoint", "ui/circle", {120, 34}, {28, 28}, colors::red);
    ch::Node* tab2 = button(bar, "Tab2", "ui/pill_button", {150, 0}, {260, 84}, colors::grey);
    text(tab2, "Label", "Blocks", {0, 3}, 34);
    panel->blockRedPoint = image(tab2, "RedPoint", "ui/circle", {120, 34}, {28, 28}, colors::red);
    ch::Node* balances = group(w, "Balances", {0, 330});
    image(balances, "GoldIcon", "icon/coin", {-280, 0}, {52, 52});
    panel->goldText = text(balances, "goldText", "0", {-200, 0}, 38, colors::ink);
    image(balances, "FragIcon", "icon/piece", {-110, 0}, {52, 52});
    panel->fragText = text(balances, "fragText", "0", {-40, 0}, 38, colors::ink);
    panel->themeTab = group(w, "ThemesBar");
    panel->blockTab = group(w, "BlocksBar");
    panel->effectsBar = group(w, "EffectsBar");
    panel->effectsBar->setActive(false);
    // The builders hang their nodes under the tab groups and fill the panel's bar fields, so the
    // groups have to exist first.
    buildThemes(panel->themeTab, *panel, pm);
    buildBlocks(panel->blockTab, *panel);
    // Themes is the tab shown at first, which matches the blue Tab1 and grey Tab2 above.
    panel->blockTab->setActive(false);
    // HomePanel has to be on the canvas before this runs. If it is not found, inGame answers true
    // and there is no home gold counter to hide or restore.
    if (ch::Node* home = context.canvas ? context.canvas->find("HomePanel") : nullptr) {
        panel->HomePanel = home;
        panel->homePanelGoldValue = home->find("goldObj");
    }
    return p;
}
