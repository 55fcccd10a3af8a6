// The shop's claim pop-up for one character or prop: its pieces drawn as it opens, given for
// a rewarded video, after which that item's claim cools down.
#pragma once
#include "collections/RobloxShopDataManager.h"
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class GetFragmentsPanel : public PopUp {
  public:
    static constexpr const char* kName = "GetFragmentsPanel";
    static constexpr const char* kPlacement = "27";

    // Set with the scene.
    ch::Node* ClaimBtn = nullptr;
    ch::Node* FragmentImage = nullptr;
    ch::Node* FragmentText = nullptr;
    ch::Node* NameText = nullptr;
    ch::Node* levelImage = nullptr;

    int ID = 0;
    AddIdAndValue pending;  // drawn when shown, credited after the video

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(int itemId);
    void openDefault() override;

  protected:
    // Over the shop, which holds the game already.
    Traits traits() const override { return {.pausesClock = false, .openSound = {}}; }
    void onOpen() override;
    void bind() override;

  private:
    void claimed();
};
