// The game-over screen: this game's score and the best score, and the way to the next game.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class GameOverPanel : public PopUp {
  public:
    ch::Node* ScoreText = nullptr;
    ch::Node* BestText = nullptr;
    ch::Node* RestartButton = nullptr;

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
    void bind() override;
};
