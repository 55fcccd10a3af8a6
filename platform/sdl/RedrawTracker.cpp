/*
 * Compares a frame's content with stored copies, replaced only when it answers true.
 */
#include "platform/sdl/RedrawTracker.h"

namespace ch {

bool RedrawTracker::needsRedraw(const std::vector<DrawItem>& items, const std::string& overlay) {
    // Without valid_, an empty first frame would count as unchanged.
    if (valid_ && items == lastItems_ && overlay == lastOverlay_) return false;
    lastItems_ = items;
    lastOverlay_ = overlay;
    valid_ = true;
    return true;
}

}  // namespace ch
