// The case deal (six boxes), the order in which the boxes a player opens pay out, and the
// stored keys that open them.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/OneInstance.h"
#include "kinds/CaseItem.h"

// One box's content.
struct CaseInfo {
    CaseItem caseItem = CaseItem::gold;
    int ItemCount = 0;
    bool operator==(const CaseInfo&) const = default;
};

// Keys: a player earns one for every new highest cube of a game from `firstKeyNumber` on,
// up to the three a case takes; a rewarded video on the case screen gives a fourth.
//
// Payouts: the three keys open either the three cash boxes or the two gold boxes and the
// mixed box (when the mixed box holds gold both fit, and the cash boxes come first with
// `cashFirstPercent`); the video key then opens one box of the kind not yet paid.
class CaseKeyDatamanager : public ch::OneInstance<CaseKeyDatamanager, "CaseKeyDatamanager"> {
  public:
    static constexpr int kBoxes = 6;
    static constexpr int kKeysPerCase = 3;
    using KeyListener = std::function<void(int keys)>;

    // Set with the scene.
    int firstKeyNumber = 10;
    int cashFirstPercent = 50;

    std::vector<CaseInfo> caseList;        // the deal's six boxes, slots 0 to 5
    std::vector<CaseInfo> userRewardList;  // entry k pays the (k + 1)-th box opened

    void awake() override;
    void onDestroy() override;

    // The stored keys; every change is told to the listeners (in the order they were added).
    int keyCount() const;
    void AddCaseKey(int n);
    void ReduceCaseKey(int n);
    void ClearCaseKey();
    void setKeyCount(int n);
    uint64_t addKeyListener(KeyListener l);
    void removeKeyListener(uint64_t id);

    // A new highest cube of the game (a new board maximum, or another 25): a key when it
    // counts and the player holds fewer than three.
    void newBoardMax(int number);

    bool hasDeal() const { return caseList.size() >= kBoxes; }
    void RefreshCaseList();
    CaseInfo getcaseItem(int itemType);
    void ReviewCaseList();
    void RefreshList();
    void LuckDraw(int index);
    void DrawGold(int index);
    void DrawCash(int index);
    void Drawprop(int index);
    bool DrawProbability(int p);
    int judgeGoldCount() const;
    int judgeCashCount() const;
    int judgePropCount() const;
    int JudgecaseGold() const;
    int JudgecaseCash() const;
    int JudgecaseProp() const;
    bool JudgeProp() const;

  private:
    void take(int slot);
    void tell();
    struct Listener {
        uint64_t id;
        KeyListener fn;
    };
    std::vector<Listener> listeners_;
    uint64_t nextId_ = 0;
    bool cashRun_ = false;  // the three keys of this deal open the cash boxes
};
