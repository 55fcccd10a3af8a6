// The theme tab of the package screen: a page a picture, the missing pieces of the current
// picture sold for gold, fragments or a video, a finished picture switched on or off as the
// board's theme, the next picture unlocked, and the first-package guide.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "backend/ConfigRecords.h"
#include "engine/Behaviour.h"

namespace ch {
class Node;
}
class PuzzleItem;
class ScrollPageTool;

class ThemesBar : public ch::Behaviour {
  public:
    // Set with the scene.
    ch::Node* content = nullptr;  // the pages
    ScrollPageTool* scrollTool = nullptr;
    ch::Node *gold_btn = nullptr, *frag_btn = nullptr, *nogold_btn = nullptr, *adfrag_btn = nullptr,
             *use_btn = nullptr, *unuse_btn = nullptr;
    ch::Node* NewUserMask = nullptr;
    ch::Node* NewUserHand = nullptr;
    ch::Node* counter = nullptr;  // the parent of the two counter texts
    ch::Node* cashHaveCountText = nullptr;
    ch::Node* cashNeedCountText = nullptr;
    float pageStep = 720;  // page width plus the spacing

    std::vector<PackageData> puzzleDataList;
    std::vector<std::pair<std::string, PuzzleItem*>> puzzleItemList;  // by page
    int newUserStopCount = 0;

    // Builds a page per theme record (once; the list is read when the screen is made).
    void buildPages();
    void onEnable() override;
    void onDestroy() override;

    void unlockOnePieceWithGold();
    void unlockOnePieceWithFrag();
    void unlockOnePieceWithAD();
    void usePuzzle(bool needPost);
    void switchButton();
    void buttonChange(const std::vector<ch::Node*>& buttons);
    void finishPuzzle(const std::string& id);
    void setCounter(int have, int need);

    PuzzleItem* page(int index) const;
    PuzzleItem* currentPage() const;
    int pageOf(const std::string& id) const;

  private:
    void unlockNext(const std::string& next);
    void endFirstPackage();
    uint64_t listener_ = 0;
};
