// The device's haptic feedback as the game uses it: a light "selection" tap.
#pragma once

namespace ch {

class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual void selection() = 0;
};

}  // namespace ch
