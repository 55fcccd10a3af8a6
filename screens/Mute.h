// Mute: the music and the sounds off together, or back on together (the M key, home's mute
// button). Kept as the pause pop-up's two switches, so the pop-up shows it and the next start
// remembers it.
#pragma once

namespace ch {
class Engine;
}

namespace screens {
// Answers whether the game is muted now.
bool toggleMute(ch::Engine& engine);
// Both switches are off.
bool isMuted(const ch::Engine& engine);
}  // namespace screens
