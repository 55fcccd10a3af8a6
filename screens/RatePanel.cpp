/*
 * Turns a star press into a rating and leads the player to the store page or to a support mail.
 * build copies the identifiers and the URL opener out of the settings, so the later steps do not
 * need the context. A rating is recorded in the save and closes the pop-up even when no opener is
 * set; the "Later" button closes it without recording anything.
 */
#include "screens/RatePanel.h"

#include <fmt/format.h>

#include <cctype>

#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void RatePanel::bind() {
    // The index is captured by value and shifted by one: buttonList[0] rates 1, buttonList[4]
    // rates 5.
    for (int i = 0; i < 5; ++i) onPress(buttonList[i], [this, i] { rateAction(i + 1); });
}

std::string RatePanel::mailUrl(const std::string& email, const std::string& subject) {
    // The address as an absolute URI: everything outside the unreserved set is escaped.
    auto escape = [](const std::string& s, bool keepAt) {
        std::string out;
        // Unsigned, because isalnum is undefined for negative values and each byte has to print as
        // two hex digits: the two UTF-8 bytes of é become %C3%A9.
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                (keepAt && c == '@'))
                out += static_cast<char>(c);
            else
                out += fmt::format("%{:02X}", c);
        }
        return out;
    };
    // Only the address keeps its @; in the subject it is escaped too, and "a b" becomes "a%20b".
    return fmt::format("mailto:{}?subject={}", escape(email, true), escape(subject, false));
}

void RatePanel::rateAction(int index) {
    // onPress already ignores presses during a close; this covers direct calls, as the method is
    // public.
    if (closing()) return;
    for (int i = 0; i < 5; ++i)
        if (buttonList[i] && buttonList[i]->image())
            buttonList[i]->image()->color =
                i < index ? ch::Color{1, 0.8f, 0.2f, 1} : ch::Color{0.78f, 0.8f, 0.86f, 1};
    if (index >= 4 || screens::cashHidden(engine())) {
        if (openUrl) openUrl("market://details?id=" + appid);
    } else {
        if (openUrl) openUrl(mailUrl(supportEmail, displayName));
    }
    SaveDataManger::of(engine()).SetBool(Config::Sg_ready_rate, true);
    close();
}

void RatePanel::setStar() {
    if (openUrl) openUrl("market://details?id=" + appid);
}

using namespace ui;

ch::Node* RatePanel::build(const ScreenContext& context) {
    const ScreenSettings& settings = *context.settings;
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* rp = p->addBehaviour<RatePanel>();
    rp->appid = settings.packageName;
    rp->supportEmail = settings.supportEmail;
    rp->displayName = settings.displayName;
    rp->openUrl = settings.openUrl;
    ch::Node* w = popUpCard(p, {600, 560}, "Enjoying it?", colors::purple);
    rp->Window = w;
    text(w, "Ask", "How many stars would you give\n" + settings.displayName + "?", {0, 130}, 32,
         colors::ink);
    for (int i = 0; i < 5; ++i) {
        // The star centres run from -200 to 200 in steps of 100, which centres the row on the
        // card.
        ch::Node* star = button(w, "Star" + std::to_string(i + 1), "icon/star",
                                {-200.0f + 100.0f * static_cast<float>(i), 0}, {96, 96},
                                {0.78f, 0.8f, 0.86f, 1});
        rp->buttonList[i] = star;
    }
    text(w, "Thanks", "Your rating helps a small studio", {0, -100}, 26, colors::inkSoft);
    rp->CloseButton = labelButton(w, "CloseButton", "Later", {0, -190}, {260, 90}, colors::grey);
    return p;
}
