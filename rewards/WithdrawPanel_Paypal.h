// The PayPal withdrawal screen: the cash balance and one row per tier. A tier is reserved
// first; once the player holds its cash and has made its top cubes, its e-mail pop-up takes
// the PayPal address twice, the amount leaves the balance and the payout request is queued
// for the back end (PayoutRequests), the row showing it on its way and then received.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "rewards/Wallet.h"
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RedeemItem_Paypal;
class ScrollList;

class WithdrawPanel_Paypal : public PopUp {
  public:
    static constexpr const char* kName = "WithdrawPanel_Paypal";
    static constexpr size_t kAddressLimit = 254;  // the longest e-mail address there is
    static constexpr int kDeveloperCash = 100000;

    // Set with the scene.
    ch::Node* CashText = nullptr;
    ch::Node* rowsRoot = nullptr;       // the list's content
    ch::Node* withdrawnRows = nullptr;  // rows of withdrawn tiers, hidden
    ScrollList* contentLayout = nullptr;
    ch::Node* notEnoughText = nullptr;
    ch::Node* notEnoughNumberText = nullptr;
    ch::Node* notSameText = nullptr;
    ch::Node* notEmailText = nullptr;
    ch::Node* emailPanel = nullptr;
    ch::Node* inputText1 = nullptr;
    ch::Node* inputText2 = nullptr;
    ch::Node* emailConfirm = nullptr;
    ch::Node* emailCancel = nullptr;
    ch::Node* emailTitle = nullptr;
    std::vector<RedeemItem_Paypal*> redeemItemPaypalList;

    int openEmailIndex = 0;
    int nowWithdrawIndex = 0;

    static ch::Node* build(const ScreenContext& context);

    // The wallet the screen reads and takes from (the stored balance unless set).
    Wallet& wallet();
    void useWallet(std::unique_ptr<Wallet> wallet) { wallet_ = std::move(wallet); }

    // Tier n's amount and top-cube goal; p, the top cubes of the best game.
    PayoutTier tier(int n);
    int progress();
    bool reserved(int n);
    bool withdrawn(int n);
    // An amount as this player reads it: "$5.50" in the PayPal countries, "550" elsewhere.
    std::string moneyText(int amount);

    void rowPressed(int n);
    void emailAction();
    void closeEmail();

    // Developer actions.
    void addCash();
    void addNumber();
    void openWudiHistoryPanel() {}

    void update(float dt) override;
    void escape() override;

  protected:
    void onOpen() override;
    void bind() override;

  private:
    void layoutRows();
    void refreshCash();
    void tip(ch::Node* label);
    std::unique_ptr<Wallet> wallet_;
    int requestsSeen_ = -1;
};
