// The block skin tab of the package screen: a grid of the 25 skin cells, six a page, one
// random skin bought at a time for gold, fragments or a video, and the switch that shows
// the owned skins on the board.
#pragma once
#include <vector>

#include "backend/ConfigRecords.h"
#include "engine/Behaviour.h"

namespace ch {
class Node;
}
class BlockScrollPageTool;

struct BlockItem {
    ch::Node* boardImage = nullptr;  // the cell
    ch::Node* blockImage = nullptr;  // "BlcokImage", the skin face
    ch::Node* lockObj = nullptr;     // "LockImage"
};

class BlocksBar : public ch::Behaviour {
  public:
    static constexpr float kRowStep = 110;  // a page: one row of six
    static constexpr int kRowsShown = 3;    // the current row, one above and one below
    // Set with the scene.
    ch::Node* Content = nullptr;  // child r is row r, its child c is cell 6 r + c
    BlockScrollPageTool* blockScroll = nullptr;
    ch::Node *gold_btn = nullptr, *frag_btn = nullptr, *nogold_btn = nullptr, *adfrag_btn = nullptr;
    ch::Node* UseSkinImage = nullptr;  // the switch's picture
    ch::Node* useSkinButton = nullptr;
    ch::Node* newEffect = nullptr;
    ch::Node* cashHaveCountText = nullptr;
    ch::Node* cashNeedCountText = nullptr;

    PackageData blockData;
    bool isFirstOpen = true;

    void start() override;
    void onEnable() override;
    void update(float dt) override;

    void unlockBlockWithGold();
    void unlockBlockWithFrag();
    void unlockBlockWithAD();
    void useBlockSkin();
    void switchButton();
    BlockItem getBlocksItem(int index) const;
    // The board's highest number as a skin purchase reads it.
    int highestNumber() const;

  private:
    void initBlocks();
    void unlockBlock();
    void showSwitch();
    bool ready_ = false;
};
