// The desktop's pixel density where SDL does not scale for it (X11 counts in device pixels):
// the scale the player chose (Xft.dpi), else the screen's own dots an inch, over 96.
#pragma once
#include <optional>
#include <string_view>

namespace ch {

// Screen pixels per 1x pixel on the X11 display the window opens on; nothing when there is
// no X11 display or it says nothing.
std::optional<float> x11Density();

// The density an X resource database names (its "Xft.dpi" line over 96); nothing without one.
std::optional<float> densityFromResources(std::string_view resources);

}  // namespace ch
