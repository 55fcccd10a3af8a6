/*
 * Offers a fragment reward, credits it and shows it flying to the package button. open fills in
 * the amounts and uses the saved flag Sg_nofirst_frag to choose between the single free button and
 * the plain and video buttons. Either way the fragments are added through GameDataManager before
 * the pop-up closes, and the flight starts from the close callback. After the first reward the end
 * of the flight also starts the guide to the package screen.
 */
#include "collections/PuzzleRewardPanel.h"

#include <memory>
#include <string>

#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "screens/NewUserRoblox.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void PuzzleRewardPanel::open(int puzzleNum) {
    screens::setActive(numberImage, true);
    screens::setActive(puzzleImage, true);
    screens::setText(rewardPuzzleText, "+" + std::to_string(puzzleNum));
    screens::setText(adButtonText, std::to_string(2 * puzzleNum));
    // Kept for the button handlers, which compute their payment from it later. open(3) shows +3,
    // offers 6 for the video, and pays 3 or 6 accordingly.
    puzzle_number = puzzleNum;
    const bool taken = SaveDataManger::of(engine()).GetBool(Config::Sg_nofirst_frag);
    screens::setActive(normalButton, taken);
    screens::setActive(adButton, taken);
    screens::setActive(freeButton, !taken);
    if (!taken) screens::setText(rewardPuzzleText, "+2");
    PopUp::open();
}

// For the first reward the package button must be visible: the pieces fly to it and the hint
// points at it.
void PuzzleRewardPanel::onOpen() {
    if (!SaveDataManger::of(engine()).GetBool(Config::Sg_nofirst_frag))
        screens::setActive(packageButton, true);
}

void PuzzleRewardPanel::onShown() {
    if (!lightImage) return;
    screens::turnForever(engine(), lightImage, 4);
}

// The light's turn has no end of its own, so it is stopped when the panel is disabled; onShown
// starts it anew.
void PuzzleRewardPanel::onDisable() {
    if (lightImage) engine().tweens().killTarget(lightImage);
}

void PuzzleRewardPanel::bind() {
    onPress(normalButton, [this] { collect(puzzle_number); });
    onPress(freeButton, [this] { collectFirst(); });
    onPress(adButton, [this] {
        // The flag is read again at the press, so a first reward goes through collectFirst and its
        // guide without a video.
        if (!SaveDataManger::of(engine()).GetBool(Config::Sg_nofirst_frag)) {
            collectFirst();
            return;
        }
        playRewardVideo(
            engine(),
            [this] {
                // The video ends some time after the press. If the panel is closing or hidden by
                // then, nothing is paid.
                if (closing() || !node()->activeInHierarchy()) return;
                GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Ad_coin);
                collect(2 * puzzle_number);
            },
            "16");
    });
}

// The whole reward is stored on the press; the pieces only show it arriving, so a game
// closed while they fly has lost nothing.
void PuzzleRewardPanel::collect(int pieces) {
    // A second press while the pop-up is closing would otherwise credit the reward again.
    if (closing()) return;
    if (auto* data = GameDataManager::instance(engine())) data->addFrag(pieces);
    close([this, pieces] { fly(pieces, nullptr); });
}

// The first reward: the guide into the package screen takes over, so the clock stays held.
void PuzzleRewardPanel::collectFirst() {
    if (closing()) return;
    if (auto* ui = UIManager::instance(engine())) ui->IsFirstPackage = true;
    GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Ad_coin);
    // With a puzzle_number of 1 this pays the two fragments shown on the panel.
    const int pieces = 2 * puzzle_number;
    if (auto* data = GameDataManager::instance(engine())) data->addFrag(pieces);
    // From here on open shows the plain and video buttons, and the video button no longer leads
    // here.
    SaveDataManger::of(engine()).SetBool(Config::Sg_nofirst_frag, true);
    // The landing callback runs well after the close, so it is given the engine and the two nodes
    // as copies and does not reach back into the panel.
    ch::Engine& e = engine();
    ch::Node* game = gamePanel;
    ch::Node* button = packageButton;
    closeLeavingClock([this, pieces, &e, game, button] {
        fly(pieces, [&e, game, button] {
            UIManager* ui = UIManager::instance(e);
            ch::Node* overlay = game ? game->find("NewUserRoblox") : nullptr;
            auto* hint = overlay ? overlay->getBehaviour<NewUserRoblox>() : nullptr;
            if (hint && ui) {
                hint->showHint(button, "icon/gift", "Build your first picture!",
                               [ui] { ui->showPackagePanel(); });
            } else if (ui) {
                // Without the game screen's hint the package screen opens by itself.
                ui->showPackagePanel();
            }
        });
    });
}

void PuzzleRewardPanel::fly(int pieces, std::function<void()> last) {
    ch::Engine& e = engine();
    ch::Node* layer = flyLayer ? flyLayer : node()->parent();
    // With nothing to fly, last still runs at once; the first-package guide depends on it.
    if (pieces <= 0 || !puzzleImage || !layer) {
        if (last) last();
        return;
    }
    const ch::Vec3 from = puzzleImage->worldPosition();
    // Without a visible button the pieces drop 3 world units below their start.
    const ch::Vec3 to = packageButton && packageButton->activeInHierarchy()
                            ? packageButton->worldPosition()
                            : from + ch::Vec3{0, -3, 0};
    // The flights share one counter, so last runs once, when the final piece has landed, whatever
    // the order. Starts are 0.08 apart and a flight takes 0.6, so two pieces are done at 0.68.
    auto left = std::make_shared<int>(pieces);
    for (int i = 0; i < pieces; ++i) {
        ch::Node* piece = ui::image(layer, "FlyingPiece", "icon/piece", {0, 0}, {90, 90});
        piece->setWorldPosition(from);
        auto& tw = e.tweens();
        tw.scale(piece, {0.6f, 0.6f, 1}, 0.6).setDelay(0.08 * i).setTarget(piece);
        tw.move(piece, to, 0.6)
            .setDelay(0.08 * i)
            .setEase(ch::Ease::InOutQuad)
            .setTarget(piece)
            .onComplete([piece, left, last] {
                piece->destroy();
                if (--*left == 0 && last) last();
            });
    }
}

using namespace ui;

ch::Node* PuzzleRewardPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* rp = p->addBehaviour<PuzzleRewardPanel>();
    ch::Node* w = popUpCard(p, {580, 720}, "Puzzle pieces!", colors::purple);
    rp->Window = w;
    rp->lightImage = image(w, "lightImage", "ui/glow", {0, 150}, {360, 360}, colors::gold);
    rp->numberImage = image(w, "numberImage", "icon/piece", {0, 150}, {170, 170});
    rp->puzzleImage = group(w, "puzzleImage", {0, 150});
    rp->rewardPuzzleText = text(w, "rewardPuzzleText", "+1", {0, -10}, 54, colors::ink);
    rp->adButton = button(w, "adButton", "ui/pill_button", {0, -140}, {420, 110}, colors::magenta);
    image(rp->adButton, "Icon", "icon/video", {-130, 3}, {66, 66});
    rp->adButtonText = text(rp->adButton, "adButtonText", "2", {10, 3}, 42);
    image(rp->adButton, "Piece", "icon/piece", {110, 3}, {60, 60});
    rp->normalButton =
        labelButton(w, "normalButton", "Collect", {0, -265}, {420, 100}, colors::green);
    // Placed across the space of the other two buttons, which works because open never shows it
    // together with them.
    rp->freeButton = labelButton(w, "freeButton", "Free!", {0, -200}, {420, 120}, colors::green);
    // Flying pieces are parented to the canvas rather than the card, so they do not depend on the
    // window staying visible after the close.
    rp->flyLayer = context.canvas;
    rp->gamePanel = context.gamePanel;
    rp->packageButton = context.gamePanel ? context.gamePanel->find("PackageButton") : nullptr;
    return p;
}
