// What the withdrawal screens need of the cash wallet: the balance, taking an amount from it,
// and the withdrawal tiers. StoredWallet goes through the cash manager (its stored balance,
// its change notices, the packaged tiers of the player's country); without one (a game built
// without it) it reads and writes the stored balance and uses a ladder of its own.
#pragma once
#include <string>
#include <vector>

namespace ch {
class Engine;
}

struct PayoutTier {
    int amount = 0;   // in the balance's stored units (cents in the PayPal countries)
    int needMax = 0;  // top cubes the tier asks for
};

class Wallet {
  public:
    virtual ~Wallet() = default;
    virtual int cash() = 0;
    // Takes amount from the balance; false, taking nothing, when the balance is smaller.
    virtual bool take(int amount, const std::string& reason) = 0;
    // Tier n is entry n - 1.
    virtual std::vector<PayoutTier> tiers() = 0;
};

class StoredWallet : public Wallet {
  public:
    explicit StoredWallet(ch::Engine& engine) : engine_(engine) {}
    int cash() override;
    bool take(int amount, const std::string& reason) override;
    std::vector<PayoutTier> tiers() override;
    void give(int amount, const std::string& reason);

    // A designer's ladder: a first payout within a few days' play, each step a longer goal.
    static constexpr int kAmounts[] = {500, 1000, 2000, 5000, 10000};
    static constexpr int kNeedMax[] = {3, 10, 20, 35, 50};

  private:
    ch::Engine& engine_;
};
