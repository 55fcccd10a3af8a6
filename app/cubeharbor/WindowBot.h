// A bot playing in the window (`cubeharbor --bot NAME`): the simulator's bots, driven one
// frame at a time through the game's pointer, so a person can watch a game play itself and
// the window's cost can be measured in real play.
#pragma once
#include <memory>
#include <vector>

#include "app/bots/Bots.h"

class Game;

class WindowBot {
  public:
    WindowBot(std::unique_ptr<Bot> bot, uint64_t seed) : bot_(std::move(bot)), random_(seed) {}

    // Before each frame's tick: at most one pointer event for the game.
    void step(Game& game);
    // Lets go of what it holds (the player takes over).
    void letGo(Game& game);

  private:
    std::unique_ptr<Bot> bot_;
    BotRandom random_;
    std::vector<ch::Vec2> path_;  // screen points still to pass, the last is the release
    ch::Vec2 pointer_;
    bool carrying_ = false;
    bool tapping_ = false;             // pressed a button last frame, releases it this one
    ch::Node* dismissSeen_ = nullptr;  // the card's button in view, and for how long
    int dismissSeenFrames_ = 0;
    int waitFrames_ = 0;
};
