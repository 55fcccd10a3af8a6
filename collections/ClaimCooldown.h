// The per-item claim's cool-down: the time of the last claim stored under "String" + the
// item's ID ("yyyyMMddHH:mm:ss", the game's calendar), and what is left of it now.
#pragma once
#include <optional>
#include <string>

#include "storage/DateText.h"

namespace ch {
class Engine;
}

namespace claimCooldown {

std::string key(int itemId);
// The catalogue's cool-down in seconds (0 when its text is not a number).
int seconds(ch::Engine& e);
// Starts the cool-down now.
void start(ch::Engine& e, int itemId);
// What is left, or nothing once it has run out (the stored time is cleared then). A stored
// text that does not read as a time is cleared too: the claim opens.
std::optional<TimeSpan> remaining(ch::Engine& e, int itemId);
// The claim button's text while it runs: minutes and seconds, two digits each; a cool-down
// of an hour or more shows all its minutes ("60m 00s"), not the minutes past the hour.
std::string text(const TimeSpan& left);

}  // namespace claimCooldown
