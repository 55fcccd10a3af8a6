// The PayPal cash-out screen on the whole game: its amounts in each country's form, reserving
// and withdrawing a tier with the address typed twice, the tips that change nothing, and the
// payout request it queues.
#include "backend/NetInfoMgr.h"
#include "rewards/PayoutRequests.h"
#include "rewards/RedeemItem_Paypal.h"
#include "rewards/WithdrawPanel_Paypal.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "tests/screens/ScreensFixture.h"

namespace {

const std::string kPanel = "WithdrawPanel_Paypal";
const std::string kRows = kPanel + "/Window/List/Rows/Content/";
const std::string kEmail = kPanel + "/emailPanel/Card/";

// The stored wallet with the tiers a test names.
class TiersWallet : public StoredWallet {
  public:
    TiersWallet(ch::Engine& e, std::vector<PayoutTier> tiers)
        : StoredWallet(e), tiers_(std::move(tiers)) {}
    std::vector<PayoutTier> tiers() override { return tiers_; }

  private:
    std::vector<PayoutTier> tiers_;
};

class WithdrawTest : public ScreensTest {
  protected:
    // A returning player on the home screen with this much cash and best maximum.
    void play(int cash, int maxNumber, const std::string& country = "US") {
        stored([&] {
            save.SetBool(Config::Sg_new_user, true);
            save.SetBool(Config::Sg_ready_rate, true);
            save.SetInt(Config::cash_number, cash);
            save.SetInt(Config::Sg_max_number, maxNumber);
            save.SetString(Config::sg_country, country);
        });
        launchLoaded(
            configWith([](nlohmann::json&, nlohmann::json& data) { data["apple_pie"] = "pie"; }));
        NetInfoMgr::instance(game->engine())->paypal_country = {"US"};
    }
    WithdrawPanel_Paypal* panel() {
        return UIManager::instance(game->engine())->popUp<WithdrawPanel_Paypal>();
    }
    void open(std::vector<PayoutTier> tiers = {}) {
        if (!tiers.empty())
            panel()->useWallet(std::make_unique<TiersWallet>(game->engine(), std::move(tiers)));
        tap("HomePanel/cashObj/CashBtn");
        untilStill();
        ASSERT_TRUE(shown(kPanel));
    }
    std::string row(int n, const std::string& part) {
        return kRows + "RedeemItem_Paypal" + std::to_string(n) + "/" + part;
    }
    void type(const std::string& field, const std::string& typed) {
        tap(kEmail + field);
        game->engine().input().typeText(typed);
        frames(1);
    }
    std::string typed(const std::string& field) { return node(kEmail + field)->inputField()->text; }
    bool tipShown(const std::string& name) { return shown(kPanel + "/" + name); }
};

TEST_F(WithdrawTest, AmountsInDollarsAndCentsInAPayPalCountryAndWholeElsewhere) {
    struct Case {
        const char* country;
        const char* card500;
        const char* cash500;
        const char* card550;
        const char* cash550;
        const char* balance;
    };
    const Case cases[] = {
        {"US", "5.00", "$5.00", "5.50", "$5.50", "$12.34"},
        {"BR", "500", "500", "550", "550", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        store.deleteAll();
        play(1234, 5, c.country);
        open({{500, 3}, {550, 10}});
        EXPECT_EQ(text(kPanel + "/Window/Balance/CashText"), c.balance);
        EXPECT_EQ(text(row(1, "Card/nor_cardText")), c.card500);
        EXPECT_EQ(text(row(1, "nor_title/nor_cashText")), std::string("Cash out ") + c.cash500);
        EXPECT_EQ(text(row(1, "withdraw/wd_cashText")), c.cash500);
        EXPECT_EQ(text(row(2, "Card/nor_cardText")), c.card550);
        EXPECT_EQ(text(row(2, "withdraw/wd_cashText")), c.cash550);
        // Best maximum 5: no top cube yet, the bar at its least.
        EXPECT_EQ(text(row(1, "withdraw/wd_scoreText")), "0 / 3");
        EXPECT_FLOAT_EQ(node(row(1, "withdraw/wd_progress"))->image()->fillAmount,
                        RedeemItem_Paypal::kMinFill);
    }
}

// A row says what its press does: "Withdraw" (and the progress it has made) once the tier's
// cash and top cubes are there, reserved or not; "Reserve" with the hint until then.
TEST_F(WithdrawTest, ARowReadyToWithdrawSaysWithdrawBeforeAnyReserve) {
    struct Case {
        int cash, maxNumber;
        const char* label;
        bool hint;
    };
    const Case cases[] = {
        {1275, 30, "Withdraw", false},  // $12.75, 6 top cubes of tier 1's 3
        {1275, 26, "Reserve", true},    // 2 of 3 top cubes
        {400, 30, "Reserve", true},     // $4.00 of $5.00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash * 100 + c.maxNumber);
        store.deleteAll();
        play(c.cash, c.maxNumber);
        open();
        EXPECT_EQ(text(row(1, "redeemButton/Label")), c.label);
        EXPECT_EQ(shown(row(1, "nor_title")), c.hint);
        EXPECT_EQ(shown(row(1, "withdraw")), !c.hint);
        if (!c.hint) {
            EXPECT_EQ(text(row(1, "withdraw/wd_scoreText")), "3 / 3");
        }
        tap(row(1, "redeemButton"));
        EXPECT_EQ(shown(kEmail + "inputText1"), !c.hint);
    }
}

TEST_F(WithdrawTest, ReservingFirstThenTheTipsChangeNothing) {
    play(600, 26);  // two top cubes
    open();
    // Too little cash for tier 2 ($10): a tip, nothing stored.
    tap(row(2, "redeemButton"));
    EXPECT_TRUE(tipShown("notEnoughText"));
    EXPECT_FALSE(save.GetBool("cash_isredeem_2"));
    // Enough cash for tier 1 but 2 of its 3 top cubes: reserved the first time...
    tap(row(1, "redeemButton"));
    EXPECT_TRUE(save.GetBool("cash_isredeem_1"));
    EXPECT_TRUE(recorder.has("PostEventScript.SendEvent 1242 1"));
    EXPECT_TRUE(shown(row(1, "withdraw")));
    EXPECT_FALSE(shown(row(1, "nor_title")));
    EXPECT_EQ(text(row(1, "withdraw/wd_scoreText")), "2 / 3");
    // ...and the not-enough-number tip afterwards.
    tap(row(1, "redeemButton"));
    EXPECT_TRUE(tipShown("notEnoughNumberText"));
    EXPECT_EQ(recorder.count("PostEventScript.SendEvent 1242"), 1);
    EXPECT_FALSE(shown(kEmail + "inputText1"));
    // The developer's extra top cube makes the tier withdrawable.
    panel()->addNumber();
    EXPECT_EQ(text(row(1, "withdraw/wd_scoreText")), "3 / 3");
    tap(row(1, "redeemButton"));
    EXPECT_TRUE(shown(kEmail + "inputText1"));
    // A tip rises and goes.
    seconds(1.2);
    EXPECT_FALSE(tipShown("notEnoughNumberText"));
    EXPECT_EQ(save.GetInt(Config::cash_number), 600);
}

TEST_F(WithdrawTest, TheAddressTypedTwiceMustMatchAndLookLikeAnEMail) {
    play(1200, 40);
    open();
    tap(row(1, "redeemButton"));
    ASSERT_TRUE(shown(kEmail + "inputText1"));
    EXPECT_EQ(game->engine().focusedField(), node(kEmail + "inputText1"));
    const struct {
        const char* first;
        const char* second;
        const char* tip;
    } refused[] = {
        {"", "", "notSameText"},
        {"me@example.com", "me@example.co", "notSameText"},
        {"me.example.com", "me.example.com", "notEmailText"},
        {"me@example", "me@example", "notEmailText"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.first);
        node(kEmail + "inputText1")->inputField()->text = c.first;
        node(kEmail + "inputText2")->inputField()->text = c.second;
        tap(kEmail + "emailConfirm");
        EXPECT_TRUE(tipShown(c.tip));
        seconds(1.1);  // the tip has gone, so the next one shows
        EXPECT_EQ(save.GetInt(Config::cash_number), 1200);
        EXPECT_FALSE(save.GetBool("cash_iswithdraw_1"));
    }
    node(kEmail + "inputText1")->inputField()->text.clear();
    node(kEmail + "inputText2")->inputField()->text.clear();
    type("inputText1", "me@example.com");
    type("inputText2", "me@example.com");
    tap(kEmail + "emailConfirm");
    EXPECT_FALSE(shown(kEmail + "inputText1"));
    EXPECT_EQ(save.GetInt(Config::cash_number), 700);
    EXPECT_TRUE(save.GetBool("cash_iswithdraw_1"));
    EXPECT_TRUE(recorder.has("PostEventScript.SendEvent 1243 1 0"));
    EXPECT_EQ(text(kPanel + "/Window/Balance/CashText"), "$7.00");
    EXPECT_EQ(text("HomePanel/cashObj/CashText"), "7.00");  // the home counter follows
    // The tier is gone; the row says the request is saved and on its way (no back end here).
    EXPECT_FALSE(shown(row(1, "redeemButton")));
    EXPECT_EQ(text(row(1, "request/requestText")), "Request saved, sending it...");
    const auto requests = PayoutRequests::instance(game->engine())->all();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].tier, 1);
    EXPECT_EQ(requests[0].amount, 500);
    EXPECT_EQ(requests[0].account, "me@example.com");
    EXPECT_EQ(requests[0].requestId.size(), 32u);
}

TEST_F(WithdrawTest, AWithdrawnTierIsNeverOfferedAgainAndItsRequestSurvivesARestart) {
    play(100000, 80);
    open();
    tap(row(3, "redeemButton"));
    node(kEmail + "inputText1")->inputField()->text = "pay@example.org";
    node(kEmail + "inputText2")->inputField()->text = "pay@example.org";
    tap(kEmail + "emailConfirm");
    ASSERT_TRUE(save.GetBool("cash_iswithdraw_3"));
    EXPECT_EQ(save.GetInt(Config::cash_number), 100000 - 2000);
    frames(1);  // the frame's writes committed
    relaunch();
    for (int i = 0; i < 600 && !game->loaded(); ++i) frames(1);
    // The request waits in the store for a back end; its row stays until one has it.
    ASSERT_EQ(PayoutRequests::instance(game->engine())->all().size(), 1u);
    open();
    EXPECT_EQ(text(row(3, "request/requestText")), "Request saved, sending it...");
    EXPECT_FALSE(shown(row(3, "redeemButton")));
    // Received: the next opening shows its id once, and every later one has no row for it.
    std::vector<PayoutRequest> all = PayoutRequests::instance(game->engine())->all();
    save.SetString(PayoutRequests::kStoreKey,
                   R"([{"id":")" + all[0].requestId + R"(","tier":3,"amount":2000,"serverId":7}])");
    for (const char* seen : {"Request received, id 7", ""}) {
        tap(kPanel + "/Window/CloseButton");
        untilStill();
        open();
        EXPECT_EQ(shown(row(3, "request/requestText")), *seen != 0) << seen;
        if (*seen) {
            EXPECT_EQ(text(row(3, "request/requestText")), seen);
        }
    }
    EXPECT_TRUE(shown(row(1, "redeemButton")));
    EXPECT_TRUE(shown(row(4, "redeemButton")));
}

TEST_F(WithdrawTest, DeveloperCashAndEscapeClosesTheAddressFirst) {
    play(0, 5);
    open();
    panel()->addCash();
    EXPECT_EQ(save.GetInt(Config::cash_number), WithdrawPanel_Paypal::kDeveloperCash);
    EXPECT_EQ(text(kPanel + "/Window/Balance/CashText"), "$1000.00");
    panel()->addNumber();
    panel()->addNumber();
    EXPECT_EQ(save.GetInt(Config::Sg_max_number), 7);
    // 5 + 2: still no top cube. Tier 1 reserves, then 20 more top cubes open its address.
    tap(row(1, "redeemButton"));
    save.SetInt(Config::Sg_max_number, 44);
    tap(row(1, "redeemButton"));
    ASSERT_TRUE(shown(kEmail + "inputText1"));
    type("inputText1", "x");
    UIManager::instance(game->engine())->escape();
    EXPECT_FALSE(shown(kEmail + "inputText1"));
    EXPECT_TRUE(shown(kPanel));
    EXPECT_EQ(typed("inputText1"), "");  // an address is not kept on screen
    UIManager::instance(game->engine())->escape();
    untilStill();
    EXPECT_FALSE(shown(kPanel));
}

}  // namespace
