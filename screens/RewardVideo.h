// The one place where a screen asks for a rewarded video. `paid` runs when the video has
// paid its reward; placement names the offer ("12" revive, "19" skills, "20" level start,
// "24" bomb). Without a video ready the player gets the "no ads" tip and nothing is paid.
#pragma once
#include <functional>
#include <string>

namespace ch {
class Engine;
}

void playRewardVideo(ch::Engine& engine, std::function<void()> paid, const std::string& placement);
