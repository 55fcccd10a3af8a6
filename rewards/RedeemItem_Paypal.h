// One PayPal withdrawal tier in its list: the card with the amount, and one of three faces —
// before reserving (nor_title), reserved with the top-cube progress (withdraw), and after
// withdrawing, the request on its way or received with the back end's id (request).
#pragma once
#include "engine/Behaviour.h"

namespace ch {
class Node;
}
class WithdrawPanel_Paypal;

class RedeemItem_Paypal : public ch::Behaviour {
  public:
    // Set with the scene.
    int itemIndex = 0;  // its tier n, from 1
    ch::Node* nor_title = nullptr;
    ch::Node* withdraw = nullptr;
    ch::Node* request = nullptr;
    ch::Node* nor_cardText = nullptr;
    ch::Node* nor_cashText = nullptr;
    ch::Node* wd_cashText = nullptr;
    ch::Node* wd_progress = nullptr;  // the bar's fill
    ch::Node* wd_scoreText = nullptr;
    ch::Node* requestText = nullptr;
    ch::Node* redeemButton = nullptr;
    ch::Node* buttonLabel = nullptr;
    WithdrawPanel_Paypal* panel = nullptr;

    static constexpr float kMinFill = 0.02f;

    // The amount texts, the progress and the face the tier's state asks for.
    void refresh();
    void refreshProgress();
    // Builds a row under `list` for tier n.
    static RedeemItem_Paypal* build(ch::Node* list, int n, WithdrawPanel_Paypal* panel);
};
