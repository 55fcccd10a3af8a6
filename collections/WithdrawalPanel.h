// The item shop's account pop-up: the player types the account ID their reward goes to
// twice; a match pays the price and queues the reward for the back end as a payout request.
#pragma once
#include <cstddef>
#include <string>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class WithdrawalPanel : public PopUp {
  public:
    static constexpr const char* kName = "WithdrawalPanel";
    static constexpr size_t kIdLimit = 64;
    static inline const std::string kNotSame = " The two entered ID do not match.";
    static inline const std::string kNotAnId = " That is not an account ID.";

    // Set with the scene.
    ch::Node* ClimeBtn = nullptr;
    ch::Node* OneInputField = nullptr;
    ch::Node* TwoInputField = nullptr;
    ch::Node* RewardImage = nullptr;
    ch::Node* RewardText = nullptr;
    ch::Node* TipsText = nullptr;  // over the card: the shop's own tips sit under it

    static ch::Node* build(const ScreenContext& context);
    // The reward is the shop's MinID.
    void openDefault() override;
    void confirm();
    // A floating message, dropped while another still floats.
    void tip(const std::string& text);

  protected:
    Traits traits() const override { return {.pausesClock = false, .openSound = {}}; }
    void onOpen() override;
    void bind() override;
};

// 3 to 64 letters, digits, dots, dashes and underscores: the form account IDs take, with no
// blank or symbol that could be a typing slip.
bool accountIdLike(const std::string& text);
