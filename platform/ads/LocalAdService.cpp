/*
 * Plays the part of an advertising network inside the game, with a drawn card in place of a real
 * ad. Requests do not answer their caller directly: they queue callbacks with a due time, and
 * poll, which must be called regularly, runs those that are due. Each kind of ad has one slot that
 * goes from loading to ready and is emptied by show. show records the ad in shown_ and builds the
 * card, and close takes the card down and decides whether a reward was earned.
 */
#include "platform/ads/LocalAdService.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace ch {

namespace {

constexpr Color kShade{0.05f, 0.07f, 0.12f, 1};
constexpr Color kFrame{0.15f, 0.19f, 0.30f, 1};
constexpr Color kBadge{1.0f, 0.82f, 0.25f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDim{0.75f, 0.78f, 0.85f, 1};
constexpr Color kButton{0.28f, 0.34f, 0.50f, 1};
constexpr float kBarWidth = 480;

Node* panel(Node* parent, const char* name, Vec2 at, Vec2 size, Color color) {
    Node* n = parent->addChild(name);
    n->localPosition = {at.x, at.y, 0};
    ImagePart& image = n->addImage();
    image.picture = "ad_panel";
    image.size = size;
    image.color = color;
    return n;
}

Node* label(Node* parent, const char* name, Vec2 at, const std::string& text, float size,
            Color color) {
    Node* n = parent->addChild(name);
    n->localPosition = {at.x, at.y, 0};
    TextPart& t = n->addText();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.size = {600, size * 1.4f};
    return n;
}

// A different colour for each creative, so two ads in a row look different.
Color artColor(int serial) {
    static const Color colors[] = {
        {0.20f, 0.55f, 0.85f, 1}, {0.85f, 0.40f, 0.30f, 1}, {0.30f, 0.70f, 0.45f, 1},
        {0.65f, 0.40f, 0.80f, 1}, {0.90f, 0.65f, 0.20f, 1},
    };
    // Serials of loaded ads start at 1 and rise by one, so neighbours differ: serial 5 takes entry
    // 0 and serial 6 entry 1.
    return colors[static_cast<size_t>(serial) % std::size(colors)];
}

}  // namespace

LocalAdService::LocalAdService(const AdHost& host, LocalAdOptions options)
    : host_(host), options_(options), random_(options.seed) {
    options_.fillRate = std::clamp(options_.fillRate, 0.0, 1.0);
}

LocalAdService::~LocalAdService() = default;

// Without an engine time stands at 0, and a callback queued with a positive delay stays waiting.
double LocalAdService::now() const {
    return host_.engine ? host_.engine->time() : 0.0;
}

void LocalAdService::later(double seconds, std::function<void(AdServiceListener&)> callback) {
    // The running number keeps callbacks with the same due time in the order they were queued.
    pending_.push_back({now() + seconds, order_++, std::move(callback)});
}

AdInfo LocalAdService::info(AdKind, const std::string& unitId, const std::string& placement,
                            int serial) const {
    AdInfo a;
    a.adUnitId = unitId;
    a.networkName = kNetworkName;
    a.placement = placement;
    a.creativeId = fmt::format("standin-{}", serial);
    return a;
}

void LocalAdService::initialize() {
    soon([](AdServiceListener& l) { l.onInitialized(); });
}

// Affects later loads only; one under way has already drawn its result.
void LocalAdService::setFillRate(double rate) {
    options_.fillRate = std::clamp(rate, 0.0, 1.0);
}

void LocalAdService::load(AdKind kind, const std::string& adUnitId) {
    Slot& s = slot(kind);
    // A network ignores a load while one is under way or an ad waits to be shown.
    if (s.loading || s.ready) return;
    s.loading = true;
    s.unitId = adUnitId;
    // Drawn now, so the answer does not depend on when the rate is looked at later.
    const bool fills = random_.range(0.0, 1.0) < options_.fillRate && options_.fillRate > 0;
    later(options_.loadSeconds, [this, kind, adUnitId, fills](AdServiceListener& l) {
        // Looked up again by kind, because this runs in a later poll. The slot changes before the
        // listener is told, so the listener can show the ad, or load again after a failure, from
        // inside its callback.
        Slot& s = slot(kind);
        s.loading = false;
        if (!fills) {
            l.onAdLoadFailed(kind, adUnitId, {kNoFill, "No fill"});
            return;
        }
        s.ready = true;
        s.serial = ++serials_;
        l.onAdLoaded(kind, info(kind, adUnitId, "", s.serial));
    });
}

// Readiness belongs to the kind; the unit id is not looked at.
bool LocalAdService::isReady(AdKind kind, const std::string&) const {
    return slot(kind).ready;
}

void LocalAdService::show(AdKind kind, const std::string& adUnitId, const std::string& placement) {
    Slot& s = slot(kind);
    // Only one card can be up at a time. A refused show leaves the slot as it was and reports
    // serial 0, which no loaded ad has.
    if (card_ || !s.ready) {
        const AdInfo a = info(kind, adUnitId, placement, 0);
        soon([kind, a](AdServiceListener& l) {
            l.onAdDisplayFailed(kind, a, {kNotReady, "Ad not ready"});
        });
        return;
    }
    s.ready = false;  // a shown ad is used up
    // Filled before buildCard, which reads it. With rewardedSeconds at 5, a rewarded ad shown at
    // time 10 can be collected from 15; an interstitial has no wait.
    shown_ = {kind, adUnitId, placement, s.serial,
              now() + (kind == AdKind::Rewarded ? options_.rewardedSeconds : 0.0)};
    ++(kind == AdKind::Rewarded ? rewardedShows_ : interShows_);
    buildCard();
    // The callbacks hold their own copy, since shown_ may describe another ad by the time they
    // run.
    const AdInfo a = info(kind, adUnitId, placement, s.serial);
    // The full-screen ad takes the player out of the app.
    soon([this](AdServiceListener&) {
        if (host_.appAway) host_.appAway(true);
    });
    soon([kind, a](AdServiceListener& l) { l.onAdDisplayed(kind, a); });
    soon([kind, a](AdServiceListener& l) {
        AdInfo paid = a;
        paid.revenue = kind == AdKind::Rewarded ? 0.012 : 0.004;
        l.onAdRevenuePaid(kind, paid);
    });
}

double LocalAdService::secondsLeft() const {
    if (!card_ || shown_.kind != AdKind::Rewarded) return 0;
    return std::max(0.0, shown_.endsAt - now());
}

bool LocalAdService::close() {
    if (!card_) return false;
    // Copied because the callbacks below run after the card is gone.
    const Shown s = shown_;
    const bool earned = s.kind == AdKind::Rewarded && now() >= s.endsAt;
    card_->destroy();
    // The countdown, bar and label are parts of the card, so their pointers are dropped with it. A
    // null card_ also lets the next show through.
    card_ = countdown_ = progress_ = closeLabel_ = nullptr;
    const AdInfo a = info(s.kind, s.unitId, s.placement, s.serial);
    auto hidden = [kind = s.kind, a](AdServiceListener& l) { l.onAdHidden(kind, a); };
    auto reward = [a](AdServiceListener& l) { l.onRewardReceived(a); };
    if (earned) {
        ++watched_;
        // Lets the game be tried with the reward arriving after the ad has hidden. With
        // lateRewardEvery at 3, the third and sixth earned rewards come late; 0 turns this off.
        // Ads closed early are not counted.
        const bool late = options_.lateRewardEvery > 0 && watched_ % options_.lateRewardEvery == 0;
        // The cast gives both branches one type, as the two lambdas have types of their own.
        soon(late ? std::function<void(AdServiceListener&)>(hidden) : reward);
        soon(late ? std::function<void(AdServiceListener&)>(reward) : hidden);
    } else {
        soon(hidden);
    }
    // Queued last, so the return to the app is reported after the ad has hidden and any reward has
    // been given.
    soon([this](AdServiceListener&) {
        if (host_.appAway) host_.appAway(false);
    });
    return true;
}

void LocalAdService::poll() {
    refreshCard();
    const double t = now();
    std::vector<Pending> due;
    // Moves what is still waiting to the front and what is due to the back. At time 5, entries due
    // at 4, 6 and 5 leave the 6 in the list and run the other two.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [t](const Pending& p) { return p.due > t; });
    // The due callbacks are taken out before any runs, because a callback may add to pending_ and
    // so move its elements.
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    // Earliest first, whatever the order of queuing, so a long gap between polls does not mix up
    // the sequence.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Callbacks may ask for more (a load, a show): those go to a later poll.
    for (Pending& p : due)
        if (listener_)
            p.callback(*listener_);
        else
            ch::Log::write("local ad service: a callback with no listener dropped");
}

void LocalAdService::buildCard() {
    if (!host_.engine) return;
    Node* card = host_.engine->root().addChild("AdCard");
    // Lets the card's parts be laid out in canvas units: at 100 units per world unit the scale is
    // 0.01, and the 620 wide frame covers 6.2 world units.
    const float unit = 1 / host_.engine->camera().canvasUnitsPerWorldUnit();
    card->localScale = Vec3{unit, unit, 1};
    // A full-screen ad owns the screen: no press reaches the board or the interface below,
    // nor anything the game opens while it is up; only the card's own buttons work.
    card->setModal(true);
    // Covers any screen shape.
    panel(card, "Shade", {0, 0}, {4000, 4000}, kShade);
    panel(card, "Frame", {0, 20}, {620, 860}, kFrame);
    label(card, "Badge", {0, 380}, "STAND-IN AD", 48, kBadge);
    label(card, "Notice", {0, 320}, "Not a real advertiser", 30, kWhite);
    Node* art = panel(card, "Art", {0, 110}, {500, 300}, artColor(shown_.serial));
    label(art, "Title", {0, 40}, "Cube Harbor", 44, kWhite);
    label(art, "Line", {0, -30}, "local ad service", 28, kWhite);
    const bool rewarded = shown_.kind == AdKind::Rewarded;
    label(card, "Kind", {0, -90}, rewarded ? "Rewarded video" : "Interstitial", 32, kDim);
    if (rewarded) {
        panel(card, "Bar", {0, -160}, {kBarWidth, 18}, {0.08f, 0.10f, 0.16f, 1});
        // Starts at the bar's left end with no width; refreshCard lets it grow.
        progress_ = panel(card, "Progress", {-kBarWidth / 2, -160}, {kBarWidth, 18}, kBadge);
        progress_->localScale.x = 0;
        countdown_ = label(card, "Countdown", {0, -215}, "", 30, kWhite);
    }
    Node* learn = panel(card, "LearnMore", {0, -310}, {300, 72}, kButton);
    learn->addButton().size = {300, 72};
    label(learn, "Label", {0, 0}, "Learn more", 28, kWhite);
    const AdKind kind = shown_.kind;
    const AdInfo a = info(kind, shown_.unitId, shown_.placement, shown_.serial);
    learn->button()->onClick.push_back([this, kind, a] {
        // A stand-in has nowhere to send the player; the click is reported like any other.
        soon([kind, a](AdServiceListener& l) { l.onAdClicked(kind, a); });
    });
    Node* closeButton = panel(card, "CloseButton", {205, 540}, {280, 72}, kButton);
    closeButton->addButton().size = {280, 72};
    closeButton->button()->onClick.push_back([this] { close(); });
    closeLabel_ = label(closeButton, "Label", {0, 0}, "Close", 28, kWhite);
    // Set before refreshCard, which does nothing without a card; this first call fills in the
    // countdown and the close label.
    card_ = card;
    refreshCard();
}

void LocalAdService::refreshCard() {
    if (!card_ || shown_.kind != AdKind::Rewarded) return;
    // Keeps the division below valid when rewardedSeconds is 0.
    const double total = std::max(options_.rewardedSeconds, 1e-6);
    const double left = secondsLeft();
    if (progress_) {
        const float done = static_cast<float>(std::clamp(1.0 - left / total, 0.0, 1.0));
        progress_->localScale.x = done;
        // Scaling works about the centre, so the centre moves along to hold the left end still.
        // Half done, the bar is 240 wide with its centre at -120, and its left end stays at -240.
        progress_->localPosition.x = -kBarWidth / 2 + kBarWidth * done / 2;
    }
    // Rounded up, so 2.1 seconds left reads as 3, and the earned text appears only when nothing is
    // left.
    if (countdown_)
        countdown_->text()->text =
            left > 0 ? fmt::format("Reward in {} s", static_cast<int>(std::ceil(left)))
                     : std::string("Reward earned: close to collect");
    // The label follows the same clock as close, where leaving early gives no reward.
    if (closeLabel_) closeLabel_->text()->text = left > 0 ? "Skip (no reward)" : "Close";
}

// The options are copied into the maker, so it can outlive the caller's. Each service it makes
// starts from the same seed and draws the same series of fills.
AdServiceMaker localAdServiceMaker(LocalAdOptions options) {
    return [options](const AdHost& host) -> std::unique_ptr<AdService> {
        return std::make_unique<LocalAdService>(host, options);
    };
}

}  // namespace ch
