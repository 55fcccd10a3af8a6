// The game-over screen: this game's score against the best (a new best is cheered), the
// highest cube of the game, and the way to the next game.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class GameOverPanel : public PopUp {
  public:
    // Its node's name: `show GameOverPanel`, and the first part of its node paths.
    static constexpr const char* kName = "GameOverPanel";
    ch::Node* ScoreText = nullptr;
    ch::Node* BestText = nullptr;
    ch::Node* RestartButton = nullptr;
    ch::Node* NewBest = nullptr;  // the "New best!" badge, shown instead of the best
    ch::Node* Rays = nullptr;     // turning behind the trophy on a new best
    ch::Node* TopCube = nullptr;  // the picture of the game's highest cube
    bool newBest = false;

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(int score);
    void openDefault() override;

  protected:
    // The board has stopped already: there is no clock to pause.
    Traits traits() const override {
        return {.pausesClock = false, .openSound = AudioClipName::Puzzle_PopUP};
    }
    void onOpen() override;
    void onShown() override;
    void bind() override;
    void onDisable() override;
};
