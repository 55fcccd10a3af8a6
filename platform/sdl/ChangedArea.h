// The part of the screen a frame changes against the last one drawn, so only that part is
// drawn again: the boxes, before and after, of the items that differ, when the two lists pair
// up item for item. A changed text (its width is not known here), a list of another length or
// a change over most of the screen repaint everything.
#pragma once
#include <optional>
#include <vector>

#include "platform/sdl/DrawList.h"

namespace ch {

class Camera;

// In the renderer's logical pixels (origin top left).
struct AreaRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The area to draw again; nullopt when everything must be.
std::optional<AreaRect> changedArea(const std::vector<DrawItem>& before,
                                    const std::vector<DrawItem>& after, const Camera& camera);

// Whether after differs from before only by a few items changing gently over `seconds`:
// turning, sliding, growing or fading slowly (the guide's hand sliding towards a cube while
// the cube's glow pulses and the board waits). Such frames may step at a lower rate and look
// the same.
bool onlyGentleChanges(const std::vector<DrawItem>& before, const std::vector<DrawItem>& after,
                       float seconds);

}  // namespace ch
