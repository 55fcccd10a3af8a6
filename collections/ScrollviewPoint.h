// The theme tab's page indicator: a sliding window of five dots over any number of pages;
// the current page's dot is lit, and a faded, smaller dot at an end says more pages lie
// beyond it. With fewer than five pages only that many dots show, none faded.
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace ch {
class Node;
}

class ScrollviewPoint : public ch::Behaviour {
  public:
    static constexpr int kShown = 5;
    static constexpr float kSlotStep = 66.666664f;  // canvas units between dot slots

    ch::Node* pointObj = nullptr;        // unused template slot: dots are made by `makeDot`
    std::string PageType;                // "themes": the page count is the number of themes
    int maxIndex = 0;                    // the last page
    std::vector<ch::Vec3> positionList;  // the seven slots' local positions
    std::vector<ch::Node*> pointList;    // the five dots, left to right
    int nowIndex = 0;
    bool leftAlpha = false, rightAlpha = true;
    int lastTimeIndex = 0;

    // The dots are made once the scene has set the fields (before the first frame, or at the
    // first change).
    void start() override;
    void changePoint(int target);
    void changePointNoAnimation(int target);

  private:
    enum class Look { Current, Plain, Edge };
    void make();
    ch::Node* makeDot(int slot);
    void setLook(ch::Node* dot, Look look, bool animated);
    void slide(ch::Node* dot, int slot, Look look, bool thenDestroy = false);
    void stepRight(int target);
    void stepLeft(int target);
    void showFew(int target);  // fewer pages than dots
    bool few() const { return maxIndex + 1 < kShown; }
    bool made_ = false;
};
