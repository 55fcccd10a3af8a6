/*
 * Keeps the saved count of case keys and decides both what the case boxes hold and which of them
 * the player's openings will give. Changes to the count go through one setter, which saves it and
 * then tells the listeners. A deal fills caseList, then picks four boxes in advance into
 * userRewardList: three for the keys and a fourth for the video key. Each pick counts the rewards
 * already chosen, so ReviewCaseList() has to empty both lists before a new deal.
 */
#include "economy/CaseKeyDatamanager.h"

#include <algorithm>

#include "economy/CaseCash.h"
#include "engine/Engine.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
bool isProp(const CaseInfo& c) {
    return c.caseItem == CaseItem::knife || c.caseItem == CaseItem::hourglass;
}
int countOf(const std::vector<CaseInfo>& list, bool (*pred)(const CaseInfo&)) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), pred));
}
bool isGold(const CaseInfo& c) {
    return c.caseItem == CaseItem::gold;
}
bool isCash(const CaseInfo& c) {
    return c.caseItem == CaseItem::cash;
}
}  // namespace

void CaseKeyDatamanager::awake() {
    OneInstance::awake();
    caseList.clear();
    userRewardList.clear();
}

void CaseKeyDatamanager::onDestroy() {
    listeners_.clear();
    OneInstance::onDestroy();
}

int CaseKeyDatamanager::keyCount() const {
    return SaveDataManger::of(engine()).GetInt(Config::key_count);
}

void CaseKeyDatamanager::setKeyCount(int n) {
    SaveDataManger::of(engine()).SetInt(Config::key_count, n);
    tell();
}

void CaseKeyDatamanager::AddCaseKey(int n) {
    setKeyCount(keyCount() + n);
}

void CaseKeyDatamanager::ReduceCaseKey(int n) {
    setKeyCount(keyCount() - n);
}

void CaseKeyDatamanager::ClearCaseKey() {
    setKeyCount(0);
}

uint64_t CaseKeyDatamanager::addKeyListener(KeyListener l) {
    listeners_.push_back({++nextId_, std::move(l)});
    return nextId_;
}

// The entry is only marked with id 0, not erased, so a listener may remove itself or another while
// tell() is walking the list. Marked entries stay until onDestroy() clears them.
void CaseKeyDatamanager::removeKeyListener(uint64_t id) {
    for (Listener& l : listeners_)
        if (l.id == id) l.id = 0;
}

void CaseKeyDatamanager::tell() {
    const int keys = keyCount();
    // Walked by index because a listener may add another during the call, which can move the
    // vector's storage; an iterator would then be invalid.
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].id) {
            // The function is copied first for the same reason: the stored one could be moved
            // while it is running.
            auto fn = listeners_[i].fn;
            fn(keys);
        }
}

void CaseKeyDatamanager::newBoardMax(int number) {
    // One key for each call with a high enough number, until kKeysPerCase are held. The cap is
    // applied here and not in AddCaseKey().
    if (number < firstKeyNumber || keyCount() >= kKeysPerCase) return;
    AddCaseKey(1);
}

void CaseKeyDatamanager::RefreshCaseList() {
    // Slots 0 and 1 hold gold, 2 to 4 cash, and the mixed box at 5 a random kind. Boxes are
    // appended, so the list must be empty for these positions to hold.
    for (int slot = 0; slot < kBoxes; ++slot)
        caseList.push_back(getcaseItem(slot < 2 ? 1 : slot < 5 ? 2 : 3));
}

CaseInfo CaseKeyDatamanager::getcaseItem(int itemType) {
    ch::Random& random = engine().random();
    switch (itemType) {
        case 1:
            return {CaseItem::gold, random.range(1, 4) == 1 ? 5 : 10};
        case 2:
            return {CaseItem::cash, drawCash(engine(), CashOrigin::cases)};
        default: {
            // Both draws are taken before the choice, whichever kind comes out. Gold and cash then
            // go through the cases above for their amounts; a knife or hourglass counts 1.
            const int t = random.range(1, 4);
            const int a = random.range(1, 3);
            if (t == 1) return getcaseItem(1);
            if (t == 2) return getcaseItem(2);
            return {a == 1 ? CaseItem::knife : CaseItem::hourglass, 1};
        }
    }
}

void CaseKeyDatamanager::ReviewCaseList() {
    caseList.clear();
    userRewardList.clear();
}

void CaseKeyDatamanager::RefreshList() {
    RefreshCaseList();
    // The keys open the cash boxes when the video key can then pay gold (the mixed box holds
    // no knife or clock), and open gold when the video key can then pay cash (it holds no
    // cash); a mixed box of gold fits both, and the weight decides.
    const bool mixedCash = hasDeal() && caseList[5].caseItem == CaseItem::cash;
    // With cash in the mixed box the picks are slots 2, 3, 4 and then 0. With a knife or hourglass
    // there they are 0, 1, 5 and then 2. With gold there, a cash run gives 2, 3, 4, 0 and a gold
    // run 0, 1, 5, 2.
    cashRun_ = mixedCash || (!JudgeProp() && DrawProbability(cashFirstPercent));
    for (int index = 0; index <= 3; ++index) LuckDraw(index);
}

void CaseKeyDatamanager::LuckDraw(int index) {
    if (!hasDeal()) return;
    if (index == 3) {
        // The fourth pick supplies what the first three lack: gold after three cash boxes, cash
        // after none.
        const int cash = judgeCashCount();
        if (cash == 3 && !JudgeProp())
            DrawGold(3);
        else if (cash == 0)
            DrawCash(3);
        return;
    }
    if (index < 0 || index > 3) return;
    if (cashRun_)
        DrawCash(index);
    else if (index < 2 || !JudgeProp())
        DrawGold(index);
    else
        Drawprop(index);
}

void CaseKeyDatamanager::take(int slot) {
    if (slot >= 0 && slot < static_cast<int>(caseList.size()))
        userRewardList.push_back(caseList[static_cast<size_t>(slot)]);
}

void CaseKeyDatamanager::DrawGold(int index) {
    if (userRewardList.empty()) return take(index);
    // The number of gold rewards so far is the next gold slot: 0, then 1, then the mixed box at 5,
    // which LuckDraw() sends here only when it holds gold.
    const int g = judgeGoldCount();
    take(g < 2 ? g : 5);
}

void CaseKeyDatamanager::DrawCash(int index) {
    if (userRewardList.empty()) return take(index + 2);
    // Cash boxes start at slot 2, so with one cash reward taken the next is slot 3, and with two
    // it is slot 4.
    take(judgeCashCount() + 2);
}

void CaseKeyDatamanager::Drawprop(int) {
    take(5);
}

bool CaseKeyDatamanager::DrawProbability(int p) {
    // p is a whole percentage; the draw starts at 1, so a p of 0 never passes.
    return engine().random().range(1, 101) <= p;
}

int CaseKeyDatamanager::judgeGoldCount() const {
    return countOf(userRewardList, isGold);
}
int CaseKeyDatamanager::judgeCashCount() const {
    return countOf(userRewardList, isCash);
}
int CaseKeyDatamanager::judgePropCount() const {
    return countOf(userRewardList, isProp);
}
int CaseKeyDatamanager::JudgecaseGold() const {
    return countOf(caseList, isGold);
}
int CaseKeyDatamanager::JudgecaseCash() const {
    return countOf(caseList, isCash);
}
int CaseKeyDatamanager::JudgecaseProp() const {
    return countOf(caseList, isProp);
}
bool CaseKeyDatamanager::JudgeProp() const {
    // hasDeal() is asked first so that slot 5 is read only once boxes have been dealt.
    return hasDeal() && isProp(caseList[5]);
}
