// Decides whether a frame has to be drawn: only when what it would show differs from the
// last frame drawn (the draw list and any overlay state), or the window lost its pixels
// (exposed, resized). An idle window then costs a tick and a comparison, not a redraw.
#pragma once
#include <string>
#include <vector>

#include "platform/sdl/DrawList.h"

namespace ch {

class RedrawTracker {
  public:
    // True when this frame must be drawn; remembers it as the last frame drawn.
    // `overlay` describes whatever is drawn besides the list (empty when nothing is).
    bool needsRedraw(const std::vector<DrawItem>& items, const std::string& overlay);
    // The next frame is drawn whatever it holds.
    void invalidate() { valid_ = false; }
    // The list of the last frame drawn, while the window still shows it (else nullptr).
    const std::vector<DrawItem>* lastDrawn() const { return valid_ ? &lastItems_ : nullptr; }

  private:
    std::vector<DrawItem> lastItems_;
    std::string lastOverlay_;
    bool valid_ = false;
};

}  // namespace ch
