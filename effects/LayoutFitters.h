// Sizes fitted before the first frame: a panel to the screen (AutoLayoutScript) and a list to
// its shown children (ContentLayout).
#pragma once
#include "engine/Behaviour.h"
#include "engine/Math.h"

// With isHeight the rectangle takes the screen's height less space_h (of a 2340 high design);
// otherwise the scale follows the camera's width (base_w world units at scale 1).
class AutoLayoutScript : public ch::Behaviour {
  public:
    static inline float base_w = 5.625f;
    bool isHeight = false;
    float space_h = 568;

    void start() override;
};

// A vertical (isV) or horizontal list of equal children: its rectangle fits the shown ones.
class ContentLayout : public ch::Behaviour {
  public:
    bool isV = true;
    float spacing = 0;

    void start() override { resize(); }
    void resize();
    // The list's size for c shown children like `first` (size and scale).
    static ch::Vec2 listSize(bool vertical, int shown, ch::Vec2 firstSize, ch::Vec3 firstScale,
                             float spacing);
};
