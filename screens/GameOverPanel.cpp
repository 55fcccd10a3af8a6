/*
 * Shows the result of a finished game, reports it, and leads on to the level choice. open(score)
 * fills in the card and decides newBest before the pop-up opens; onOpen then sends the events, and
 * onShown reads newBest to start the cheer. onDisable stops the cheer's endless tweens, so the
 * same card can be opened again for a later game.
 */
#include "screens/GameOverPanel.h"

#include <algorithm>

#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "kinds/CubeNumbers.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void GameOverPanel::open(int score) {
    SaveDataManger save = SaveDataManger::of(engine());
    const int best = save.GetInt(Config::Sg_score);
    // The best follows the score during play: a game that ends on it set the best.
    newBest = score > 0 && score >= best;
    screens::setText(ScoreText, std::to_string(score));
    screens::setText(BestText, "Best " + std::to_string(best));
    // The best score and the badge share one place on the card, so only one of them is active.
    screens::setActive(BestText, !newBest);
    screens::setActive(NewBest, newBest);
    screens::setActive(Rays, newBest);
    // Keeps the number within the range of cubes, so that the picture name built from it belongs
    // to a real one even when nothing has been saved yet.
    const int top = std::clamp(save.GetInt(Config::Sg_now_max), kLowestNumber, kHighestNumber);
    if (TopCube && TopCube->image()) TopCube->image()->picture = "cube_" + std::to_string(top);
    // Comes last: the texts and newBest must be this game's before the opening steps use them.
    PopUp::open();
}

void GameOverPanel::onShown() {
    if (!newBest) return;
    screens::playUISound(engine(), AudioClipName::Puzzle_Reward);
    if (Rays) screens::turnForever(engine(), Rays, 8);
    if (NewBest) {
        auto& tw = engine().tweens();
        auto pulse = tw.sequence();
        pulse.append(tw.scale(NewBest, {1.08f, 1.08f, 1}, 0.45).setEase(ch::Ease::InOutQuad));
        pulse.append(tw.scale(NewBest, {1, 1, 1}, 0.45).setEase(ch::Ease::InOutQuad));
        // Loops until onDisable kills it through its target, the badge itself.
        pulse.setLoops(-1).setTarget(NewBest);
    }
}

void GameOverPanel::onDisable() {
    for (ch::Node* n : {Rays, NewBest})
        if (n) engine().tweens().killTarget(n);
    // Killing the pulse midway leaves the badge at whatever size it had, say 1.05; without this
    // reset the next cheer would start from there.
    if (NewBest) NewBest->localScale = {1, 1, 1};
}

// Opened without a score, the card takes that of the current game, or 0 when there is no game
// data.
void GameOverPanel::openDefault() {
    const GameDataManager* data = GameDataManager::instance(engine());
    open(data ? data->score : 0);
}

void GameOverPanel::onOpen() {
    screens::sendEvent(engine(), 1104);
    SaveDataManger save = SaveDataManger::of(engine());
    const int allstart = save.GetInt(Config::Sg_allstart);
    // The values are sent as text in a fixed order: the start count, that count plus one, the
    // total time, "0" and the game's highest cube. The time loses its fraction, so 95.7 goes out
    // as "95".
    screens::postAttribution(engine(), EVENT_ID::stage_end,
                             {std::to_string(allstart), std::to_string(allstart + 1),
                              std::to_string(static_cast<int>(save.GetFloat(Config::Sg_alltime))),
                              "0", std::to_string(save.GetInt(Config::Sg_now_max))});
}

void GameOverPanel::bind() {
    onPress(RestartButton, [this] {
        // The game is left from the closing callback, not at the press itself.
        close([this] {
            if (UIManager* ui = UIManager::instance(engine())) ui->leaveGameForLevelChoice(nullptr);
        });
    });
}

using namespace ui;

ch::Node* GameOverPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* go = p->addBehaviour<GameOverPanel>();
    ch::Node* w = popUpCard(p, {560, 720}, "Game Over", colors::red);
    go->Window = w;
    go->Rays = image(w, "Rays", "ui/rays", {0, 196}, {420, 420}, {1, 0.85f, 0.35f, 0.7f});
    go->Rays->setActive(false);
    image(w, "Trophy", "icon/trophy", {0, 196}, {140, 140}, colors::gold);
    text(w, "ScoreLabel", "SCORE", {0, 106}, 28, colors::inkSoft);
    go->ScoreText = text(w, "ScoreText", "0", {0, 46}, 88, colors::ink);
    go->BestText = text(w, "BestText", "Best 0", {0, -32}, 34, {0.85f, 0.55f, 0.1f, 1});
    go->NewBest = group(w, "NewBest", {0, -32});
    image(go->NewBest, "Back", "ui/pill", {0, 0}, {300, 64}, colors::gold);
    image(go->NewBest, "Crown", "icon/crown", {-104, 2}, {44, 44}, colors::white);
    text(go->NewBest, "Label", "New best!", {20, 2}, 36, colors::white);
    // The badge and the rays start hidden, and open(score) shows them on a new best.
    go->NewBest->setActive(false);
    // The game's highest cube, beside its label.
    ch::Node* top = group(w, "Top", {0, -118});
    image(top, "Back", "ui/pill", {0, 0}, {340, 84}, {0.93f, 0.91f, 0.87f, 1});
    text(top, "Label", "Highest cube", {-50, 0}, 28, colors::inkSoft);
    // "cube_5" only fills the place until open(score) sets the picture of the game's own highest
    // cube.
    go->TopCube = image(top, "Cube", "cube_5", {110, 0}, {64, 64});
    go->RestartButton = labelButton(w, "RestartButton", "Play again", {0, -250}, {400, 116},
                                    colors::green, "icon/restart");
    // No way back into a lost game: the card has no close button, and Escape does nothing.
    return p;
}
