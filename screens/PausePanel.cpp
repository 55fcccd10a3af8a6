/*
 * Shows the two stored sound switches and offers the ways out of a paused game. The switch buttons
 * write straight to the save and the icons are redrawn from it, so the panel keeps no copy of
 * their state. Music is paused on opening and asked to play again when the node is disabled.
 * Resume closes and restarts the clock, while home and restart leave it stopped and hand over to
 * UIManager once the card is hidden.
 */
#include "screens/PausePanel.h"

#include "ads/ADManager.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/SoundManager.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
void showHomeFadingIn(ch::Engine& e) {
    UIManager* ui = UIManager::instance(e);
    if (!ui || !ui->homePanel) return;
    ui->homePanel->setActive(true);
    // The home screen is made active before the fade; without a TweenAniController it simply
    // appears.
    if (auto* tac = TweenAniController::instance(e)) tac->FadeAnimation(ui->homePanel, 1, nullptr);
}

// A switch's icon: its own picture when on, its crossed-out one half-transparent when off.
void showSwitch(ch::Node* icon, bool off, const char* onPicture, const char* offPicture) {
    if (!icon || !icon->image()) return;
    icon->image()->picture = off ? offPicture : onPicture;
    // Only the alpha is written, so the icon keeps whatever tint it was built with.
    icon->image()->color.a = off ? 0.5f : 1;
}
}  // namespace

void PausePanel::onOpen() {
    // Read again at each opening, because toggleMute can change the same two values while this
    // pop-up is hidden.
    refreshSwitches();
    if (auto* sound = SoundManager::instance(engine())) sound->pauseBGM();
}

void PausePanel::onDisable() {
    // The music switch takes effect here.
    if (auto* sound = SoundManager::instance(engine())) sound->playBGM();
}

void PausePanel::refreshSwitches() {
    SaveDataManger save = SaveDataManger::of(engine());
    // The stored flags mean "paused", so true picks the crossed-out picture.
    showSwitch(MusicIcon, save.GetBool(Config::Sg_music_ispause), "icon/music", "icon/music_off");
    showSwitch(SoundIcon, save.GetBool(Config::Sg_sound_ispause), "icon/sound", "icon/mute");
}

void PausePanel::toggle(const std::string& key) {
    SaveDataManger save = SaveDataManger::of(engine());
    save.SetBool(key, !save.GetBool(key));
    refreshSwitches();
}

void PausePanel::bind() {
    onPress(MusicButton, [this] { toggle(Config::Sg_music_ispause); });
    onPress(SoundButton, [this] { toggle(Config::Sg_sound_ispause); });
    onPress(ResumeButton, [this] { close(); });
    // The steps are chained so that each waits for the one before: the card hides, then the game
    // panel, and only then does home fade in. The save is not touched on this way out.
    onPress(HomeButton, [this] {
        closeLeavingClock([this] {
            if (UIManager* ui = UIManager::instance(engine()))
                ui->hideGamePanel([this] { showHomeFadingIn(engine()); });
        });
    });
    onPress(RestartButton, [this] {
        // Cleared before the close starts, so the flag is already false when the callbacks below
        // bring up the level choice.
        SaveDataManger::of(engine()).SetBool(Config::Sg_have_save, false);
        closeLeavingClock([this] {
            if (UIManager* ui = UIManager::instance(engine()))
                ui->leaveGameForLevelChoice([this] {
                    if (ADManager* ads = ADManager::instance(engine()))
                        ads->ShowInterStitialAd("11");
                });
        });
    });
}

using namespace ui;

ch::Node* PausePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* pp = p->addBehaviour<PausePanel>();
    ch::Node* w = popUpCard(p, {560, 700}, "Paused", colors::blue);
    pp->Window = w;
    pp->MusicButton = iconButton(w, "MusicButton", "icon/music", {-90, 170}, 130, colors::purple);
    // The picture sits in a child node named "Icon"; the switches repaint that child and leave the
    // button's own image alone.
    pp->MusicIcon = pp->MusicButton->find("Icon");
    text(w, "MusicLabel", "Music", {-90, 82}, 26, colors::inkSoft);
    pp->SoundButton = iconButton(w, "SoundButton", "icon/sound", {90, 170}, 130, colors::purple);
    pp->SoundIcon = pp->SoundButton->find("Icon");
    text(w, "SoundLabel", "Sound", {90, 82}, 26, colors::inkSoft);
    pp->ResumeButton =
        labelButton(w, "ResumeButton", "Resume", {0, -20}, {400, 110}, colors::green, "icon/play");
    pp->RestartButton = labelButton(w, "RestartButton", "Restart", {0, -145}, {400, 110},
                                    colors::orange, "icon/restart");
    pp->HomeButton =
        labelButton(w, "HomeButton", "Home", {0, -270}, {400, 110}, colors::blue, "icon/home");
    pp->CloseButton = popUpClose(w, {560, 700});
    return p;
}
