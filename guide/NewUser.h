// The new-player guide: six requested moves on the scripted first board, one hint at a
// time; the sixth finishes it (stored at once), then a short celebration, the title bar
// comes down, the free-play buttons appear and the game goes on freely. The board's guide
// outlet.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/OneInstance.h"
#include "outlets/GameOutlets.h"

namespace ch {
class Node;
}

class NewUser : public ch::OneInstance<NewUser, "NewUser">, public GuideOutlet {
  public:
    std::vector<ch::Node*> stepObjList;  // six step hints, set with the scene
    int stepCount_ = 0;
    ch::Node* skipButton = nullptr;
    // Shown after the last step; when it is done it calls finishNewUser, which opens free play.
    ch::Node* celebration = nullptr;
    ch::Node* titleBar = nullptr;
    // The free-play buttons that appear when the guide ends.
    ch::Node* pauseButton = nullptr;
    ch::Node* upButton = nullptr;
    ch::Node* cashButton = nullptr;
    ch::Node* dailyBonusButton = nullptr;

    void awake() override;
    void onDestroy() override;
    void start() override;

    // GuideOutlet.
    int stepCount() const override { return stepCount_; }
    void showStep() override;
    void hideStep() override;
    void nextStep() override;
    void finishNewUser() override;
    void refuse() override;
    void showKnifeSkillPanel() override;
    void showClockSkillPanel() override;

  private:
    ch::Node* step(int i) const;
    // The title bar comes down, then the free-play buttons and the first free row.
    void openFreePlay();
    bool finished_ = false;
    bool celebrating_ = false;
    int hiddenStep_ = -1;  // the step whose cube is in the hand
};
