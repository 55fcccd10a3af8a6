#include "screens/PausePanel.h"

#include <fmt/format.h>

#include "ads/ADManager.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "screens/ScreenKit.h"
#include "screens/SoundManager.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
void popUpShow(ch::Engine& e, ch::Node* w) {
    if (auto* tac = TweenAniController::instance(e)) tac->PopUpShow(w, nullptr);
}
void popUpHide(ch::Engine& e, ch::Node* w, std::function<void()> then) {
    if (auto* tac = TweenAniController::instance(e))
        tac->PopUpHide(w, std::move(then));
    else
        then();
}
void showHomeFadingIn(ch::Engine& e) {
    UIManager* ui = UIManager::instance(e);
    if (!ui || !ui->homePanel) return;
    ui->homePanel->setActive(true);
    if (auto* tac = TweenAniController::instance(e)) tac->FadeAnimation(ui->homePanel, 1, nullptr);
}
}  // namespace

// Pause.

void PausePanel::onEnable() {
    closing_ = false;
    refreshSwitches();
    if (auto* sound = SoundManager::instance(engine())) sound->pauseBGM();
    if (CubeManager::instance(engine())) CubeManager::instance(engine())->timePause();
    popUpShow(engine(), Window);
}

void PausePanel::onDisable() {
    // The music switch takes effect here.
    if (auto* sound = SoundManager::instance(engine())) sound->playBGM();
}

namespace {
// A switch's icon: its own picture when on, the muted one half-transparent when off.
void showSwitch(ch::Node* icon, bool off, const char* onPicture) {
    if (!icon || !icon->image()) return;
    icon->image()->picture = off ? "icon/mute" : onPicture;
    icon->image()->color.a = off ? 0.5f : 1;
}
}  // namespace

void PausePanel::refreshSwitches() {
    SaveDataManger save = SaveDataManger::of(engine());
    showSwitch(MusicIcon, save.GetBool(Config::Sg_music_ispause), "icon/music");
    showSwitch(SoundIcon, save.GetBool(Config::Sg_sound_ispause), "icon/sound");
}

void PausePanel::resume() {
    if (closing_) return;
    closing_ = true;
    popUpHide(engine(), Window, [this] {
        node()->setActive(false);
        if (CubeManager::instance(engine())) CubeManager::instance(engine())->timeResume();
    });
}

void PausePanel::start() {
    screens::onClick(MusicButton, [this] {
        SaveDataManger::of(engine()).SetBool(
            Config::Sg_music_ispause,
            !SaveDataManger::of(engine()).GetBool(Config::Sg_music_ispause));
        refreshSwitches();
    });
    screens::onClick(SoundButton, [this] {
        SaveDataManger::of(engine()).SetBool(
            Config::Sg_sound_ispause,
            !SaveDataManger::of(engine()).GetBool(Config::Sg_sound_ispause));
        refreshSwitches();
    });
    screens::onClick(ResumeButton, [this] { resume(); });
    screens::onClick(CloseButton, [this] { resume(); });
    screens::onClick(HomeButton, [this] {
        if (closing_) return;
        closing_ = true;
        popUpHide(engine(), Window, [this] {
            node()->setActive(false);
            if (UIManager::instance(engine()))
                UIManager::instance(engine())->hideGamePanel(
                    [this] { showHomeFadingIn(engine()); });
        });
    });
    screens::onClick(RestartButton, [this] {
        if (closing_) return;
        closing_ = true;
        SaveDataManger::of(engine()).SetBool(Config::Sg_have_save, false);
        popUpHide(engine(), Window, [this] {
            UIManager* ui = UIManager::instance(engine());
            if (ui)
                ui->hideGamePanel([this] {
                    UIManager* u = UIManager::instance(engine());
                    if (!u) return;
                    // The level choice stands on the home screen's background.
                    screens::setActive(u->homePanel, true);
                    if (u->homePanel && u->homePanel->canvasGroup())
                        u->homePanel->canvasGroup()->alpha = 1;
                    screens::setActive(u->levelChoosePanel, true);
                    if (ADManager* ads = ADManager::instance(engine()))
                        ads->ShowInterStitialAd("11");
                });
            node()->setActive(false);
        });
    });
}

// Game over.

void GameOverPanel::onEnable() {
    closing_ = false;
    screens::sendEvent(engine(), 1104);
    const int allstart = SaveDataManger::of(engine()).GetInt(Config::Sg_allstart);
    screens::postAttribution(
        engine(), EVENT_ID::stage_end,
        {std::to_string(allstart), std::to_string(allstart + 1),
         std::to_string(
             static_cast<int>(SaveDataManger::of(engine()).GetFloat(Config::Sg_alltime))),
         "0", std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_now_max))});
    popUpShow(engine(), Window);
}

void GameOverPanel::onShow(int score) {
    screens::setText(ScoreText, std::to_string(score));
    screens::setText(
        BestText, "Best " + std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_score)));
}

void GameOverPanel::start() {
    screens::onClick(RestartButton, [this] {
        if (closing_) return;
        closing_ = true;
        popUpHide(engine(), Window, [this] {
            if (UIManager::instance(engine()))
                UIManager::instance(engine())->hideGamePanel([this] {
                    UIManager* u = UIManager::instance(engine());
                    if (!u) return;
                    screens::setActive(u->homePanel, true);
                    if (u->homePanel && u->homePanel->canvasGroup())
                        u->homePanel->canvasGroup()->alpha = 1;
                    screens::setActive(u->levelChoosePanel, true);
                });
            node()->setActive(false);
        });
    });
}

// Rating.

void RatePanel::awake() {
    OneInstance::awake();
}
void RatePanel::onDestroy() {
    OneInstance::onDestroy();
}

void RatePanel::onEnable() {
    closing_ = false;
    if (CubeManager::instance(engine())) CubeManager::instance(engine())->timePause();
    popUpShow(engine(), content);
}

void RatePanel::start() {
    for (int i = 0; i < 5; ++i) screens::onClick(buttonList[i], [this, i] { rateAction(i + 1); });
    screens::onClick(CloseButton, [this] { close(); });
}

std::string RatePanel::mailUrl(const std::string& email, const std::string& subject) {
    // The address as an absolute URI: everything outside the unreserved set is escaped.
    auto escape = [](const std::string& s, bool keepAt) {
        std::string out;
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                (keepAt && c == '@'))
                out += static_cast<char>(c);
            else
                out += fmt::format("%{:02X}", c);
        }
        return out;
    };
    return fmt::format("mailto:{}?subject={}", escape(email, true), escape(subject, false));
}

void RatePanel::rateAction(int index) {
    if (closing_) return;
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

void RatePanel::close() {
    if (closing_) return;
    closing_ = true;
    popUpHide(engine(), content, [this] {
        node()->setActive(false);
        if (CubeManager::instance(engine())) CubeManager::instance(engine())->timeResume();
    });
}
