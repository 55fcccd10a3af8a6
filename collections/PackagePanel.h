// The package screen: the theme tab and the block skin tab with the gold and fragment
// balances; it holds the game clock while open during a game and cannot be closed while an
// unlock runs or the first-package guide is on.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class ThemesBar;
class BlocksBar;

class PackagePanel : public PopUp {
  public:
    static constexpr const char* kName = "PackagePanel";

    // Set with the scene.
    ThemesBar* themesBar = nullptr;
    BlocksBar* blocksBar = nullptr;
    ch::Node* effectsBar = nullptr;
    ch::Node* fragText = nullptr;
    ch::Node* goldText = nullptr;
    ch::Node* homePanelGoldValue = nullptr;
    ch::Node* HomePanel = nullptr;
    ch::Node* themeRedPoint = nullptr;
    ch::Node* blockRedPoint = nullptr;
    ch::Node* themeTab = nullptr;
    ch::Node* blockTab = nullptr;

    static ch::Node* build(const ScreenContext& context);
    void awake() override;
    void onDestroy() override;

    void titleBarButtonAction(int index);
    void closeAction(bool isNew);

  protected:
    Traits traits() const override;
    void onOpen() override;
    void bind() override;
    void onCloseButton() override { closeAction(false); }

  private:
    bool inGame() const;
    uint64_t listener_ = 0;
};
