// The pause pop-up: resume, home (the saved game stays), restart (the saved game goes) and
// the music and sound switches.
#pragma once
#include <string>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class PausePanel : public PopUp {
  public:
    // Its node's name: `show PausePanel`, and the first part of its node paths.
    static constexpr const char* kName = "PausePanel";
    ch::Node* HomeButton = nullptr;
    ch::Node* MusicButton = nullptr;
    ch::Node* SoundButton = nullptr;
    ch::Node* ResumeButton = nullptr;
    ch::Node* RestartButton = nullptr;
    // The on / off pictures of the two switches (icon nodes inside the buttons).
    ch::Node* MusicIcon = nullptr;
    ch::Node* SoundIcon = nullptr;

    static ch::Node* build(const ScreenContext& context);
    void onDisable() override;

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_PopUP}; }
    void onOpen() override;
    void bind() override;

  private:
    void refreshSwitches();
    void toggle(const std::string& key);
};
