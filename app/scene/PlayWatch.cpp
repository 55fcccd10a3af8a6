#include "app/scene/PlayWatch.h"

#include "app/scene/Game.h"

namespace {
constexpr int kCashOriginBlock = 1;  // CashOrigin.Block: cash of merged cash cubes
}

void PlayWatch::watch(Game& game) {
    inner_ = game.outlets();
    GameOutlets mine = inner_;
    mine.ui = this;
    mine.task = this;
    mine.sound = this;
    game.setOutlets(mine);
}

void PlayWatch::showKnifeSkillPanel() {
    ++counts.knifeGuides;
    inner_.ui->showKnifeSkillPanel();
}
void PlayWatch::showClockSkillPanel() {
    ++counts.clockGuides;
    inner_.ui->showClockSkillPanel();
}
void PlayWatch::ShowCashRewardPanel(int origin, int count) {
    if (origin == kCashOriginBlock) counts.cashCubes += count;
    inner_.ui->ShowCashRewardPanel(origin, count);
}
void PlayWatch::showGameOverPanel() {
    ++counts.gameOvers;
    inner_.ui->showGameOverPanel();
}
void PlayWatch::showRevivePanel() {
    ++counts.revives;
    inner_.ui->showRevivePanel();
}
void PlayWatch::showBoomBubble() {
    ++counts.bombOffers;
    inner_.ui->showBoomBubble();
}
void PlayWatch::mergeNumber(int number) {
    ++counts.merges;
    inner_.task->mergeNumber(number);
}
void PlayWatch::playGameSound(AudioClipName clip) {
    if (clip == AudioClipName::Puzzle_Whoosh) ++counts.rises;
    inner_.sound->playGameSound(clip);
}
