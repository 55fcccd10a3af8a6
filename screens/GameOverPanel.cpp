#include "screens/GameOverPanel.h"

#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void GameOverPanel::open(int score) {
    screens::setText(ScoreText, std::to_string(score));
    screens::setText(
        BestText, "Best " + std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_score)));
    PopUp::open();
}

void GameOverPanel::openDefault() {
    const GameDataManager* data = GameDataManager::instance(engine());
    open(data ? data->score : 0);
}

void GameOverPanel::onOpen() {
    screens::sendEvent(engine(), 1104);
    SaveDataManger save = SaveDataManger::of(engine());
    const int allstart = save.GetInt(Config::Sg_allstart);
    screens::postAttribution(engine(), EVENT_ID::stage_end,
                             {std::to_string(allstart), std::to_string(allstart + 1),
                              std::to_string(static_cast<int>(save.GetFloat(Config::Sg_alltime))),
                              "0", std::to_string(save.GetInt(Config::Sg_now_max))});
}

void GameOverPanel::bind() {
    onPress(RestartButton, [this] {
        close([this] {
            UIManager* ui = UIManager::instance(engine());
            if (!ui) return;
            ui->hideGamePanel([this] {
                UIManager* u = UIManager::instance(engine());
                if (!u) return;
                screens::setActive(u->homePanel, true);
                if (u->homePanel && u->homePanel->canvasGroup())
                    u->homePanel->canvasGroup()->alpha = 1;
                screens::setActive(u->levelChoosePanel, true);
            });
        });
    });
}

using namespace ui;

ch::Node* GameOverPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, "GameOverPanel");
    auto* go = p->addBehaviour<GameOverPanel>();
    ch::Node* w = popUpCard(p, {560, 620}, "Game Over", colors::red);
    go->Window = w;
    image(w, "Trophy", "icon/trophy", {0, 160}, {140, 140}, colors::gold);
    text(w, "ScoreLabel", "SCORE", {0, 66}, 28, colors::inkSoft);
    go->ScoreText = text(w, "ScoreText", "0", {0, 6}, 88, colors::ink);
    go->BestText = text(w, "BestText", "Best 0", {0, -72}, 34, {0.85f, 0.55f, 0.1f, 1});
    go->RestartButton = labelButton(w, "RestartButton", "Play again", {0, -200}, {400, 116},
                                    colors::green, "icon/restart");
    // No way back into a lost game: the card has no close button, and Escape does nothing.
    return p;
}
