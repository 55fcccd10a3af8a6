/*
 * Counts game events by sitting between the game and its outlets: each call shown raises a counter
 * where it applies, then passes on to the receiver that was there before.
 */
#include "app/scene/PlayWatch.h"

#include "app/scene/Game.h"

void PlayWatch::watch(Game& game) {
    // Saved before the outlets are replaced; watching the same game twice would make this object
    // forward to itself endlessly.
    inner_ = game.outlets();
    GameOutlets mine = inner_;
    mine.ui = this;
    mine.rewards = this;
    mine.task = this;
    mine.sound = this;
    mine.guide = this;
    game.setOutlets(mine);
}

void PlayWatch::showKnifeSkillPanel() {
    ++counts.knifeGuides;
    inner_.guide->showKnifeSkillPanel();
}
void PlayWatch::showClockSkillPanel() {
    ++counts.clockGuides;
    inner_.guide->showClockSkillPanel();
}
void PlayWatch::ShowCashRewardPanel(CashOrigin origin, int count) {
    // Adds the amount, not the call: a count of 3 adds 3.
    if (origin == CashOrigin::Block) counts.cashCubes += count;
    inner_.rewards->ShowCashRewardPanel(origin, count);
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
