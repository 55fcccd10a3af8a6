/*
 * Gathers small node, save and outlet steps that the screens share. The node helpers accept a null
 * node and then do nothing or give an empty answer, so callers need not test optional nodes first.
 * cashText and cashIcon both rest on paypalCountry, which keeps the number's format and the note's
 * picture in step.
 */
#include "screens/ScreenKit.h"

#include <fmt/format.h>

#include <algorithm>

#include "backend/NetInfoMgr.h"
#include "backend/Tuning.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "screens/TextFit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace screens {

void setText(ch::Node* n, const std::string& text) {
    if (!n || !n->text()) return;
    n->text()->text = text;
    // Fitted after the new text is in place, since the fit has to measure that text.
    if (auto* fit = n->getBehaviour<TextFit>()) fit->fit();
}

std::string textOf(ch::Node* n) {
    return n && n->text() ? n->text()->text : std::string();
}

// Handlers add up: binding the same node twice makes one press run both.
void onClick(ch::Node* n, std::function<void()> fn) {
    if (n && n->button()) n->button()->onClick.push_back(std::move(fn));
}

void setActive(ch::Node* n, bool on) {
    if (n) n->setActive(on);
}

void turnForever(ch::Engine& engine, ch::Node* n, float seconds) {
    if (!n) return;
    // The end angle is one full turn from the present one, so each loop begins where the last one
    // seemed to stop, and linear easing hides the join.
    engine.tweens()
        .rotate(n, n->localRotation - 360, seconds)
        .setEase(ch::Ease::Linear)
        .setLoops(-1)
        .setTarget(n);
}

void press(ch::Node* button) {
    if (!button || !button->button() || !button->button()->interactable) return;
    // The copy keeps the loop valid if a handler adds to or clears onClick.
    auto handlers = button->button()->onClick;
    for (auto& h : handlers) h();
}

// Looks at the node's own flag, not at its parents: a node that is on under a hidden parent still
// counts as active.
bool active(ch::Node* n) {
    return n && n->activeSelf();
}

bool guideFinished(const ch::Engine& engine) {
    return SaveDataManger::of(engine).GetBool(Config::Sg_new_user);
}

bool cashHidden(const ch::Engine& engine) {
    return tuning::cashHidden(engine);
}

bool paypalCountry(ch::Engine& engine) {
    const std::string country = SaveDataManger::of(engine).GetString(Config::sg_country);
    const NetInfoMgr* net = NetInfoMgr::instance(engine);
    // Without a NetInfoMgr no country matches, and cash is shown as a whole number.
    return net && std::find(net->paypal_country.begin(), net->paypal_country.end(), country) !=
                      net->paypal_country.end();
}

std::string cashText(ch::Engine& engine, int cash) {
    if (!paypalCountry(engine)) return std::to_string(cash);
    // 1234 gives "12.34" and 5 gives "0.05". The divisor is a double because integer division
    // would drop the decimals.
    return fmt::format("{:.2f}", cash / 100.0);
}

std::string cashIcon(ch::Engine& engine) {
    return paypalCountry(engine) ? "icon/cash_us" : "icon/cash";
}

void showCashIcon(ch::Engine& engine, ch::Node* counter) {
    ch::Node* icon = counter ? counter->find("Icon") : nullptr;
    if (icon && icon->image()) icon->image()->picture = cashIcon(engine);
}

void playUISound(ch::Engine& engine, AudioClipName clip) {
    GameOutlets::of(engine).sound->playUISound(clip);
}

void sendEvent(ch::Engine& engine, int code, std::optional<std::string> p1) {
    GameOutlets::of(engine).events->SendEvent(code, std::move(p1));
}

void postAttribution(ch::Engine& engine, EVENT_ID id, const std::vector<std::string>& values) {
    GameOutlets::of(engine).attribution->PostEvent(id, values);
}

}  // namespace screens
