// The player's payout requests: stored in the save store the moment they are made, sent to
// the back end whenever it is reachable until it answers with the id it stored them under.
// Each carries an id made here, so a request sent twice (a lost reply, a restart while it was
// on its way) is stored once. The payment address goes to the configured back end only and
// is never logged; it is dropped from the store once the back end has the request.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/OneInstance.h"

struct PayoutRequest {
    // A PayPal withdrawal (tier 1, 2, ..., an amount of cash to an e-mail address) or an
    // item shop reward (tier: the reward's ID, an amount of gems to an account ID).
    static inline const std::string kPayPal = "paypal", kShop = "shop";
    std::string requestId;
    int tier = 0;
    int amount = 0;       // taken from the cash balance, in its stored units
    std::string account;  // the payment address; emptied once received
    std::string kind = kPayPal;
    int64_t serverId = 0;  // the back end's id; 0 until it has the request
    bool seen = false;     // the player has been shown that it was received
    bool received() const { return serverId > 0; }
};

class PayoutRequests : public ch::OneInstance<PayoutRequests, "PayoutRequests"> {
  public:
    static constexpr const char* kStoreKey = "payout_requests";
    static constexpr const char* kPath = "/api/client/payout";
    // A request that found no back end (or a failing one) is tried again this often.
    static constexpr double kRetrySeconds = 30;

    // Stores the request, then sends it. Answers its id.
    std::string add(int tier, int amount, const std::string& account,
                    const std::string& kind = PayoutRequest::kPayPal);
    std::vector<PayoutRequest> all() const;
    // The PayPal withdrawal of tier n.
    std::optional<PayoutRequest> forTier(int tier) const;
    // Sends every stored request the back end has not acknowledged and that is not on its way.
    void sendPending();
    // The player has seen tier n's request received (its row goes from the next opening on).
    void markSeen(int tier);
    // Rises at every change a screen may show (a request added or received).
    int version() const { return version_; }

    void start() override;
    // Sends what waits as soon as the player is logged in (the login may finish after start).
    void update(float dt) override;
    void onDestroy() override;

  private:
    void save(const std::vector<PayoutRequest>& list);
    void send(const PayoutRequest& r);
    void received(const std::string& requestId, int64_t serverId);
    std::vector<std::string> inFlight_;
    int version_ = 0;
    bool pending_ = false;  // a stored request the back end has not acknowledged
    bool loggedIn_ = false;
    // Replies that arrive after this manager is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The address as a report or a screen may show it: the first character of the name and the
// domain, "m***@example.com"; anything that is not an address becomes "***".
std::string redactedAccount(const std::string& account);
// Looks like a payment account's e-mail address: one "@", a name before it, a domain with a
// dot after it, no blanks, at most 254 characters.
bool emailLike(const std::string& text);
