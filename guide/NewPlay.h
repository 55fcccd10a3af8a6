// Hints of the guide's steps. NewPlay2: a hand that slides from the cube to take to the
// cell it should go to, over a lit column, with a ring around the cube; it pulses when the
// player does something the step does not allow. NewPlayTextFade: its text fades in.
#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace ch {
class Node;
}

class NewPlay2 : public ch::Behaviour {
  public:
    ch::Node* hand2 = nullptr;
    ch::Node* ring = nullptr;    // around the cube to take
    ch::Node* column = nullptr;  // the lit column
    int stepIndex = 0;           // which requested move this hint shows
    // Cells as "x,y"; empty: found on the board from the step's cube and column.
    std::string start_location, end_Loaction;

    void onEnable() override;
    void onDisable() override;
    // A visible "not that one": the ring and the column flash.
    void refuse();

  private:
    void cycle();
    bool locate(ch::Vec3& from, ch::Vec3& to, ch::Vec3& colBottom, ch::Vec3& colTop) const;
};

class NewPlayTextFade : public ch::Behaviour {
  public:
    bool isImage = false;
    void onEnable() override;
};

// The closing celebration of the guide: a turning light and a big word grow in, stay two
// seconds and shrink away; then the guide ends.
class Newplay4 : public ch::Behaviour {
  public:
    ch::Node* New7Light = nullptr;
    ch::Node* New25 = nullptr;
    ch::Node* skipButton = nullptr;
    void onEnable() override;
};
