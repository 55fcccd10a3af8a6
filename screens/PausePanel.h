// The pause pop-up: resume, home (the saved game stays), restart (the saved game goes) and
// the music and sound switches.
#pragma once
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/OneInstance.h"

namespace ch {
class Node;
}

class PausePanel : public ch::Behaviour {
  public:
    ch::Node* Window = nullptr;
    ch::Node* HomeButton = nullptr;
    ch::Node* MusicButton = nullptr;
    ch::Node* SoundButton = nullptr;
    ch::Node* ResumeButton = nullptr;
    ch::Node* RestartButton = nullptr;
    ch::Node* CloseButton = nullptr;
    // The on / off pictures of the two switches (icon nodes inside the buttons).
    ch::Node* MusicIcon = nullptr;
    ch::Node* SoundIcon = nullptr;

    void onEnable() override;
    void onDisable() override;
    void start() override;

  private:
    void refreshSwitches();
    void resume();
    bool closing_ = false;
};

// The game-over screen: this game's score and the best score.
class GameOverPanel : public ch::Behaviour {
  public:
    ch::Node* Window = nullptr;
    ch::Node* ScoreText = nullptr;
    ch::Node* BestText = nullptr;
    ch::Node* RestartButton = nullptr;
    ch::Node* CloseButton = nullptr;

    void onEnable() override;
    void start() override;
    void onShow(int score);

  private:
    bool closing_ = false;
};

// The rating request: four or five stars (or any rating in the plain mode) open the store
// page, fewer an e-mail to support.
class RatePanel : public ch::OneInstance<RatePanel, "RatePanel"> {
  public:
    ch::Node* content = nullptr;
    ch::Node* buttonList[5] = {};
    ch::Node* CloseButton = nullptr;
    std::string appid = "com.plumtile.cubeharbor";
    std::string supportEmail;
    std::string displayName = "Cube Harbor";
    // The device layer's URL opener (store page, mail); set with the scene.
    std::function<void(const std::string&)> openUrl;

    void awake() override;
    void onDestroy() override;
    void onEnable() override;
    void start() override;
    void rateAction(int index);
    void setStar();
    void close();
    static std::string mailUrl(const std::string& email, const std::string& subject);

  private:
    bool closing_ = false;
};
