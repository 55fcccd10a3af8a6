/*
 * Puts one object between a game and its outlets: record() keeps the game's own outlets in inner_
 * and sets this object in their place. From then on each method defined below adds its text to
 * calls first and then forwards to inner_, so a call made in the course of a forwarded one is
 * listed after it. record() has to run before any outlet method, because the forwards go through
 * inner_. Tests then read calls directly or ask count() and has().
 */
#include "tests/harness/RecordingOutlets.h"

#include <fmt/format.h>

#include "app/scene/Game.h"
#include "backend/AttributionManager.h"

namespace {
// Works on its own copy of head. With no values the result is head alone, without a trailing
// space; a value that itself contains spaces is not quoted.
std::string joined(std::string head, const std::vector<std::string>& values) {
    for (auto& v : values) head += " " + v;
    return head;
}
}  // namespace

void RecordingOutlets::record(Game& game) {
    // Must come before setOutlets: read afterwards, inner_ would point back at this recorder and a
    // forward would call itself without end. For the same reason a game that already has this
    // recorder must not be recorded by it again.
    inner_ = game.outlets();
    // The board's answers to the economy are not calls out, and the task bubble is the
    // screens' own: they stay as they are.
    game.setOutlets(
        {this, this, this, this, this, this, this, this, this, this, inner_.board, inner_.taskTip});
}

int RecordingOutlets::count(const std::string& prefix) const {
    int n = 0;
    // Searching from position 0 backwards can match only at the start of the text. Arguments count
    // as plain text too: the prefix "UIManager.ShowMergeRewardPanel 1" also counts a call with
    // number 12.
    for (auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
}

bool RecordingOutlets::has(const std::string& call) const {
    // The arguments are part of the text, so a bare "UIManager.ShowPuzzleRewardPanel" finds
    // nothing when the call was written with its count.
    for (auto& c : calls)
        if (c == call) return true;
    return false;
}

void RecordingOutlets::showKnifeSkillPanel() {
    // The text says UIManager although the call goes to the guide outlet; tests match the text, so
    // it need not agree with the outlet used.
    rec("UIManager.showKnifeSkillPanel");
    inner_.guide->showKnifeSkillPanel();
}
void RecordingOutlets::showClockSkillPanel() {
    rec("UIManager.showClockSkillPanel");
    inner_.guide->showClockSkillPanel();
}
void RecordingOutlets::ShowPuzzleRewardPanel(int count) {
    rec(fmt::format("UIManager.ShowPuzzleRewardPanel {}", count));
    inner_.rewards->ShowPuzzleRewardPanel(count);
}
void RecordingOutlets::ShowRobloxPuzzleRewardPanel() {
    rec("UIManager.ShowRobloxPuzzleRewardPanel");
    inner_.rewards->ShowRobloxPuzzleRewardPanel();
}
void RecordingOutlets::ShowCashRewardPanel(CashOrigin origin, int count) {
    // The origin is written as its number, so renumbering CashOrigin changes the texts tests
    // compare with.
    rec(fmt::format("UIManager.ShowCashRewardPanel {} {}", static_cast<int>(origin), count));
    inner_.rewards->ShowCashRewardPanel(origin, count);
}
void RecordingOutlets::PauseBubble() {
    rec("UIManager.PauseBubble");
    inner_.ui->PauseBubble();
}
void RecordingOutlets::ResumeBubble() {
    rec("UIManager.ResumeBubble");
    inner_.ui->ResumeBubble();
}
void RecordingOutlets::showTapToPlay2() {
    rec("UIManager.showTapToPlay2");
    inner_.ui->showTapToPlay2();
}
void RecordingOutlets::showCashBubble() {
    rec("UIManager.showCashBubble");
    inner_.ui->showCashBubble();
}
void RecordingOutlets::showGameOverPanel() {
    rec("UIManager.showGameOverPanel");
    inner_.ui->showGameOverPanel();
}
void RecordingOutlets::ShowMergeRewardPanel(int number, int gold) {
    rec(fmt::format("UIManager.ShowMergeRewardPanel {} {}", number, gold));
    inner_.rewards->ShowMergeRewardPanel(number, gold);
}
void RecordingOutlets::showRevivePanel() {
    rec("UIManager.showRevivePanel");
    inner_.ui->showRevivePanel();
}
void RecordingOutlets::showBoomBubble() {
    rec("UIManager.showBoomBubble");
    inner_.ui->showBoomBubble();
}
void RecordingOutlets::TipEffect(const std::string& des) {
    rec("UIManager.TipEffect " + des);
    inner_.ui->TipEffect(des);
}
void RecordingOutlets::playRewardVideo() {
    rec("TaskDataManager.playRewardVideo");
    inner_.task->playRewardVideo();
}
void RecordingOutlets::mergeNumber(int number) {
    rec(fmt::format("TaskDataManager.mergeNumber {}", number));
    inner_.task->mergeNumber(number);
}
void RecordingOutlets::addRewardCount() {
    rec("TaskDataManager.addRewardCount");
    inner_.task->addRewardCount();
}
void RecordingOutlets::useSkill(const std::string& name) {
    rec("TaskDataManager.useSkill " + name);
    inner_.task->useSkill(name);
}
void RecordingOutlets::playUISound(AudioClipName clip) {
    rec(fmt::format("SoundManager.playUISound {}", audioClipText(clip)));
    inner_.sound->playUISound(clip);
}
void RecordingOutlets::playGameSound(AudioClipName clip) {
    rec(fmt::format("SoundManager.playGameSound {}", audioClipText(clip)));
    inner_.sound->playGameSound(clip);
}
void RecordingOutlets::playMergeSound() {
    rec("SoundManager.playMergeSound");
    inner_.sound->playMergeSound();
}
void RecordingOutlets::playGoldSound() {
    rec("SoundManager.playGoldSound");
    inner_.sound->playGoldSound();
}
void RecordingOutlets::CubeMerge(ch::Node* cube, std::function<void()> finished) {
    // The callback leaves no trace in the text. It is handed on unwrapped, so its running is not
    // recorded either.
    rec("TweenAniController.CubeMerge");
    inner_.animation->CubeMerge(cube, std::move(finished));
}
void RecordingOutlets::GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) {
    // Rounding x and y to two decimals keeps the text stable; z is left out. 5 gold from (1.234,
    // 2) at scale 0.5 ends in "5 1.23,2.00 0.5".
    rec(fmt::format("TweenAniController.GoldPointMove {} {:.2f},{:.2f} {}", goldNum, startPoint.x,
                    startPoint.y, startScale));
    inner_.animation->GoldPointMove(goldNum, startPoint, startScale);
}
void RecordingOutlets::PostEvent(EVENT_ID event_id, const std::vector<std::string>& values) {
    rec(joined(
        fmt::format("AttributionManager.PostEvent {}", AttributionManager::kindName(event_id)),
        values));
    inner_.attribution->PostEvent(event_id, values);
}
void RecordingOutlets::SendEvent(int event_id, std::optional<std::string> p1,
                                 std::optional<std::string> p2, std::optional<std::string> p3) {
    std::string s = fmt::format("PostEventScript.SendEvent {}", event_id);
    // Pointers avoid copying the optionals. Absent ones are skipped without a mark: event 3 with
    // p1 "a" and p3 "b" gives "PostEventScript.SendEvent 3 a b", the same as with p2 "b".
    for (const auto* p : {&p1, &p2, &p3})
        if (*p) s += " " + **p;
    rec(std::move(s));
    // The parameters are moved away here, so the text has to be complete before this.
    inner_.events->SendEvent(event_id, std::move(p1), std::move(p2), std::move(p3));
}
void RecordingOutlets::sendGameProgress(const std::vector<std::string>& values) {
    rec(joined("PostEventScript.sendGameProgress", values));
    inner_.events->sendGameProgress(values);
}
void RecordingOutlets::initAutoPlayTime() {
    rec("ADManager.initAutoPlayTime");
    inner_.ads->initAutoPlayTime();
}
void RecordingOutlets::pauseAutoPlayTime() {
    rec("ADManager.pauseAutoPlayTime");
    inner_.ads->pauseAutoPlayTime();
}
void RecordingOutlets::resumeAutoPlayTime() {
    rec("ADManager.resumeAutoPlayTime");
    inner_.ads->resumeAutoPlayTime();
}
void RecordingOutlets::showBanner() {
    rec("ADManager.showBanner");
    inner_.ads->showBanner();
}
void RecordingOutlets::hideStep() {
    rec("NewUser.hideStep");
    inner_.guide->hideStep();
}
void RecordingOutlets::showStep() {
    rec("NewUser.showStep");
    inner_.guide->showStep();
}
void RecordingOutlets::nextStep() {
    rec("NewUser.nextStep");
    inner_.guide->nextStep();
}
void RecordingOutlets::finishNewUser() {
    rec("NewUser.finishNewUser");
    inner_.guide->finishNewUser();
}
void RecordingOutlets::refuse() {
    rec("NewUser.refuse");
    inner_.guide->refuse();
}
int RecordingOutlets::getNowNeedMax() {
    // This query is recorded as well, unlike the getters answered in the class body, so it counts
    // when a test compares the whole list.
    rec("CashDataManager.getNowNeedMax");
    return inner_.cash->getNowNeedMax();
}
