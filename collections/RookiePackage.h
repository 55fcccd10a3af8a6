// The starter package: the player picks three characters, which the fragment draws then
// prefer for a while; stored as "RookieList" in the order picked.
#pragma once
#include <vector>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

// One offered character: its button, picture, selection light and level badge.
struct RookieItem {
    ch::Node* button = nullptr;
    ch::Node* image = nullptr;
    ch::Node* light = nullptr;
    ch::Node* level = nullptr;
    int id = 0;
};

class RookiePackage : public PopUp {
  public:
    static constexpr const char* kName = "RookiePackage";
    static constexpr size_t kPicks = 3;

    // Set with the scene.
    ch::Node* ButtonGroup = nullptr;  // one child per offered character
    ch::Node* SubmitButton = nullptr;
    ch::Node* maskImage = nullptr;  // covers the submit button until three are picked

    std::vector<RookieItem> ItemList;
    std::vector<size_t> SelectList;  // indices into ItemList, in the order picked

    static ch::Node* build(const ScreenContext& context);
    void Select(size_t index);
    void Submit();

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_PopUP}; }
    void onOpen() override;
    void bind() override;

  private:
    void makeItems();
};
