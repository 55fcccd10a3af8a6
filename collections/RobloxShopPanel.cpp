/*
 * Shows the shop as a three-tab pop-up and links its widgets to the shared data manager. build
 * makes the frame, and the first opening fills it with one widget per catalogue entry. Each
 * opening installs the panel's callbacks on the manager and then hands over the balances, which
 * come back through RefreshValue to the header and the reward widgets. Claiming a reward leads to
 * the account panel; once it is paid, the manager calls back and nowWithdraw decides between the
 * task panel and the success panel.
 */
#include "collections/RobloxShopPanel.h"

#include "collections/GetFragmentsPanel.h"
#include "collections/NewTaskPanel.h"
#include "collections/RobloxRulePanel.h"
#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxSuccessPanel.h"
#include "collections/WithdrawalPanel.h"
#include "economy/CashDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr ch::Vec2 kShopCard{680, 1200};
constexpr ch::Vec2 kCell{300, 200};
constexpr ch::Vec2 kGap{16, 12};
// The tab buttons end at 395 - 36 = 359 and their underlines at 344, so the grids start 14 below
// those.
constexpr float kGridTop = 330;

// Rows of two under the tabs, the first row at the top.
std::vector<ch::Node*> cellsFor(ch::Node* parent, const char* name, size_t count) {
    const int rows = static_cast<int>((count + 1) / 2);
    // The grid is placed by its centre, so half the height is taken off to keep the top edge
    // fixed. Five cells make 3 rows, 3 * 200 + 2 * 12 = 624 high, centred at 330 - 312 = 18.
    const float height = static_cast<float>(rows) * kCell.y + static_cast<float>(rows - 1) * kGap.y;
    return ui::grid(parent, name, 2, static_cast<int>(count), kCell, kGap,
                    {0, kGridTop - height / 2});
}
}  // namespace

// The balances come from the store each time; redemptions take them through the wallets.
void RobloxShopPanel::onOpen() {
    ch::Engine& e = engine();
    RobloxShopDataManager* shop = RobloxShopDataManager::instance(e);
    if (!shop) return;
    // Widgets are made once; later openings reuse them and just refresh their contents.
    if (rewardList.empty() && characterList.empty()) createWidgets();
    // Both callbacks must be in place before InitCCurrenct, which calls RefreshValue immediately
    // and so fills the header and the reward widgets.
    shop->RefreshValue = [this](int g, int c) { InitCurrenct(g, c); };
    shop->ShowTaskPanel = [this](int) { ShowTaskPanel(); };
    const CashDataManager* wallet = CashDataManager::instance(e);
    shop->InitCCurrenct(SaveDataManger::of(e).GetInt(Config::Sg_gold),
                        wallet ? wallet->getCash() : 0, RobloxShopDataManager::spendFor(e));
    if (DiamondImage && DiamondImage->image())
        DiamondImage->image()->picture = screens::cashIcon(e);
    screens::setActive(TipsText, false);
    screens::setActive(TipsTwoText, false);
    // Cleared on each opening, since a message cut short by closing may not have reached the step
    // that resets the flag, and TipEffect would then drop all later ones.
    IsPlayingTip = false;
    RefreshCharacterReward();
    for (RobloxItemWeight* w : Propsist) w->refresh();
    // The rewards tab comes first, which is also where the guide's first spotlight points.
    ShowTab(0);
}

void RobloxShopPanel::onDestroy() {
    if (RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine())) {
        // These callbacks capture this panel, and the manager may outlive it; left in place they
        // would call into a destroyed object. The installed spend holds just the engine and can
        // stay.
        shop->RefreshValue = nullptr;
        shop->ShowTaskPanel = nullptr;
    }
    PopUp::onDestroy();
}

void RobloxShopPanel::createWidgets() {
    // Used without a null check because onOpen has already made sure that the manager exists.
    RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    const auto& data = shop->RobloxShopData;
    std::vector<ch::Node*> cells = cellsFor(RewardObj, "Reward", data.Robux_list.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        RobloxRewardWeidget* w = RobloxRewardWeidget::build(cells[i], "RobloxRewardWeidget");
        // Reads the panel's fields at the time of the call, so a widget sees the current balances
        // and not those from its creation.
        w->balances = [this] { return std::pair{gold, cash}; };
        w->ShowWithDrawPanel = [this](int id) { ShowWithdrawalPanel(id); };
        w->ShowCoinNotEnough = [this](const std::string& t, bool s) { TipEffect(t, s); };
        w->ShowSuccessPanel = [this] { ShowSuccessPanel(); };
        w->set(data.Robux_list[i]);
        rewardList.push_back(w);
    }
    cells = cellsFor(CharacterObj, "Character", data.Characters_list.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        RobloxItemWeight* w = RobloxItemWeight::build(cells[i], "RobloxTwoRewardWeight", true);
        w->ShowGetFragmentPanel = [this](int id) { ShowGetFragmentPanel(id); };
        w->setItem(data.Characters_list[i].ID);
        characterList.push_back(w);
    }
    cells = cellsFor(CostumesObj, "Props", data.Props_list.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        RobloxItemWeight* w = RobloxItemWeight::build(cells[i], "RobloxThreeRewardWeight", false);
        w->ShowGetFragmentPanel = [this](int id) { ShowGetFragmentPanel(id); };
        w->setItem(data.Props_list[i].ID);
        Propsist.push_back(w);
    }
}

void RobloxShopPanel::bind() {
    onPress(RuleBtn, [this] {
        if (UIManager* ui = UIManager::instance(engine())) ui->open<RobloxRulePanel>();
    });
    onPress(RewardBtn, [this] { ShowTab(0); });
    onPress(CharacterBtn, [this] { ShowTab(1); });
    onPress(PropsBtn, [this] { ShowTab(2); });
}

void RobloxShopPanel::InitCurrenct(int goldShown, int cashShown) {
    // The fields are stored before Refreshreward runs, because the reward widgets fetch gold and
    // cash from them through their balances callback.
    gold = goldShown;
    cash = cashShown;
    screens::setText(CurrenctOneText, std::to_string(gold));
    screens::setText(CurrenctTwoText, screens::cashText(engine(), cash));
    Refreshreward();
}

void RobloxShopPanel::Refreshreward() {
    for (RobloxRewardWeidget* w : rewardList) w->RefreshSchdule();
}

// The ID is ignored and every character widget is refreshed, whereas RefreshProps touches just the
// matching ones.
void RobloxShopPanel::RefreshCharacter(int) {
    for (RobloxItemWeight* w : characterList) w->refresh();
}

void RobloxShopPanel::RefreshProps(int id) {
    for (RobloxItemWeight* w : Propsist)
        if (w->id == id) w->refresh();
}

// After the starter choice the list's order changes: each widget takes the item now at its
// place.
void RobloxShopPanel::RefreshCharacterReward() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    if (!shop) return;
    const auto& list = shop->RobloxShopData.Characters_list;
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (size_t i = 0; i < characterList.size() && i < list.size(); ++i)
        characterList[i]->setItem(list[i].ID);
}

void RobloxShopPanel::ShowTab(int tab) {
    ch::Node* buttons[] = {RewardBtn, CharacterBtn, PropsBtn};
    ch::Node* contents[] = {RewardObj, CharacterObj, CostumesObj};
    for (int i = 0; i < 3; ++i) {
        // The child named Image is the underline of the selected tab. Tabs are 0, 1 and 2 in the
        // order of both arrays, which must stay aligned.
        screens::setActive(buttons[i] ? buttons[i]->find("Image") : nullptr, i == tab);
        screens::setActive(contents[i], i == tab);
    }
}

// The account the reward goes to is asked for before anything is paid.
void RobloxShopPanel::ShowWithdrawalPanel(int id) {
    // MinID is set before the panel opens, since the chosen reward is not passed as an argument.
    if (RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine())) shop->MinID = id;
    if (UIManager* ui = UIManager::instance(engine())) ui->open<WithdrawalPanel>();
}

// After a redemption: its task, or the success screen when it has none.
void RobloxShopPanel::ShowTaskPanel() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    UIManager* ui = UIManager::instance(engine());
    if (!shop || !ui) return;
    if (shop->GetRobloxTask(shop->nowWithdraw)) {
        // Just the widget's look changes here; the manager saved the paid state before it called
        // back.
        SetRobloxRewardWithdraw(shop->nowWithdraw);
        ui->open<NewTaskPanel>(shop->nowWithdraw);
    } else {
        ShowSuccessPanel();
    }
}

void RobloxShopPanel::ShowGetFragmentPanel(int id) {
    if (UIManager* ui = UIManager::instance(engine())) ui->open<GetFragmentsPanel>(id);
}

void RobloxShopPanel::ShowSuccessPanel() {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    // Uses nowWithdraw, the reward last passed to MinCurrency, and not MinID, which is merely the
    // one last chosen.
    if (UIManager* ui = UIManager::instance(engine()); ui && shop)
        ui->open<RobloxSuccessPanel>(shop->nowWithdraw);
}

RobloxRewardWeidget* RobloxShopPanel::GetRobloxRewardWeidget(int id) const {
    for (RobloxRewardWeidget* w : rewardList)
        if (w->id == id) return w;
    // An ID without a widget gives null, and the two setters below then do nothing.
    return nullptr;
}

void RobloxShopPanel::SetRobloxRewardWithdraw(int id) {
    if (RobloxRewardWeidget* w = GetRobloxRewardWeidget(id)) w->SwitchStateWithdraw();
}

void RobloxShopPanel::SetRobloxRewardComplete(int id) {
    if (RobloxRewardWeidget* w = GetRobloxRewardWeidget(id)) w->SwitchStateComplete();
}

// One message at a time floats up from the middle and fades; another while it plays is
// dropped.
void RobloxShopPanel::TipEffect(const std::string& text, bool isShow) {
    if (IsPlayingTip || !TipsText || !TipsTwoText) return;
    IsPlayingTip = true;
    ch::Node* shown = isShow ? TipsTwoText : TipsText;
    // Both texts hang under the same holder, which is what moves, so the unused one is hidden to
    // keep it from rising too.
    screens::setActive(isShow ? TipsText : TipsTwoText, false);
    screens::setText(shown, text);
    screens::setActive(shown, true);
    ch::Node* holder = shown->parent();
    // The previous message left the holder 200 up; without this reset the new text would flash
    // there first.
    holder->localPosition = {0, 0, 0};
    engine()
        .tweens()
        .valueFromTo(
            0.0f, 200.0f,
            [holder](float y) {
                holder->localPosition = {0, y, 0};
            },
            isShow ? 1.5f : 1.0f)
        .setEase(ch::Ease::OutQuad)
        .setTarget(holder)
        .onComplete([this, shown] {
            screens::setActive(shown, false);
            IsPlayingTip = false;
        });
}

using namespace ui;

// Makes the frame, header, tabs and empty groups; the cells wait for onOpen, which has the
// catalogue at hand.
ch::Node* RobloxShopPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* sp = p->addBehaviour<RobloxShopPanel>();
    ch::Node* w = popUpCard(p, kShopCard, "Item Shop", colors::purple);
    sp->Window = w;
    sp->CloseButton = popUpClose(w, kShopCard);
    sp->RuleBtn = iconButton(w, "RuleBtn", "icon/question",
                             {-kShopCard.x / 2 + 10, kShopCard.y / 2 - 10}, 72, colors::blue);
    ch::Node* top = group(w, "Balances", {0, 490});
    image(top, "GoldBack", "ui/pill", {-150, 0}, {260, 64}, {0.93f, 0.91f, 0.97f, 1});
    sp->GoldImage = image(top, "GoldImage", "icon/coin", {-240, 0}, {60, 60});
    sp->CurrenctOneText = text(top, "CurrenctOneText", "0", {-130, 0}, 34, colors::ink);
    image(top, "CashBack", "ui/pill", {150, 0}, {260, 64}, {0.93f, 0.91f, 0.97f, 1});
    sp->DiamondImage = image(top, "DiamondImage", "icon/cash", {60, 0}, {64, 64});
    sp->CurrenctTwoText = text(top, "CurrenctTwoText", "0", {170, 0}, 34, colors::ink);
    const char* tabs[] = {"RewardBtn", "CharacterBtn", "PropsBtn"};
    const char* labels[] = {"Rewards", "Characters", "Props"};
    ch::Node* buttons[3];
    for (int i = 0; i < 3; ++i) {
        // Centres fall at -214, 0 and 214, which leaves 14 between buttons 200 wide.
        buttons[i] =
            labelButton(w, tabs[i], labels[i], {(i - 1) * 214.0f, 395}, {200, 72}, colors::blue);
        // ShowTab finds this underline by its name, so the two must agree.
        image(buttons[i], "Image", "ui/pill", {0, -46}, {150, 10}, colors::gold);
    }
    sp->RewardBtn = buttons[0];
    sp->CharacterBtn = buttons[1];
    sp->PropsBtn = buttons[2];
    sp->RewardObj = group(w, "RewardObj");
    sp->CharacterObj = group(w, "CharacterObj");
    sp->CostumesObj = group(w, "CostumesObj");
    ch::Node* tips = group(w, "Tips", {0, 0});
    sp->TipsText = text(tips, "TipsText", "", {0, 0}, 34, colors::red);
    sp->TipsTwoText = text(tips, "TipsTwoText", "", {0, 0}, 38, colors::green);
    sp->TipsText->setActive(false);
    sp->TipsTwoText->setActive(false);
    return p;
}
