#include "board/BoardOutlets.h"

#include <fmt/format.h>

#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"

namespace {
std::string joined(const std::string& head, const std::vector<std::string>& values) {
    std::string s = head;
    for (auto& v : values) s += " " + v;
    return s;
}

RecordingOutlets& fallback() {
    static RecordingOutlets r;
    return r;
}

BoardOutlets& current() {
    static BoardOutlets o = fallback().all();
    return o;
}
}  // namespace

BoardOutlets& outlets() {
    return current();
}

void setOutlets(const BoardOutlets& o) {
    BoardOutlets f = fallback().all();
    BoardOutlets& c = current();
    c.ui = o.ui ? o.ui : f.ui;
    c.task = o.task ? o.task : f.task;
    c.sound = o.sound ? o.sound : f.sound;
    c.animation = o.animation ? o.animation : f.animation;
    c.attribution = o.attribution ? o.attribution : f.attribution;
    c.events = o.events ? o.events : f.events;
    c.ads = o.ads ? o.ads : f.ads;
    c.guide = o.guide ? o.guide : f.guide;
    c.cash = o.cash ? o.cash : f.cash;
}

BoardOutlets RecordingOutlets::all() {
    return BoardOutlets{this, this, this, this, this, this, this, this, this};
}

int RecordingOutlets::count(const std::string& prefix) const {
    int n = 0;
    for (auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
}

bool RecordingOutlets::has(const std::string& call) const {
    for (auto& c : calls)
        if (c == call) return true;
    return false;
}

// No one sees or taps a skill guide here, so it closes unused at once and the countdown it
// paused goes on (unless another pop-up holds it). The skill's flag stays false: the guide
// comes back the next time it is due, as for a player who has not used the skill yet.
void RecordingOutlets::showKnifeSkillPanel() {
    rec("UIManager.showKnifeSkillPanel");
    if (CubeManager::instance) CubeManager::instance->timeResume();
}
void RecordingOutlets::showClockSkillPanel() {
    rec("UIManager.showClockSkillPanel");
    if (CubeManager::instance) CubeManager::instance->timeResume();
}
void RecordingOutlets::ShowPuzzleRewardPanel(int count) {
    rec(fmt::format("UIManager.ShowPuzzleRewardPanel {}", count));
}
void RecordingOutlets::ShowCashRewardPanel(int origin, int count) {
    rec(fmt::format("UIManager.ShowCashRewardPanel {} {}", origin, count));
}
void RecordingOutlets::PauseBubble() {
    rec("UIManager.PauseBubble");
}
void RecordingOutlets::ResumeBubble() {
    rec("UIManager.ResumeBubble");
}
void RecordingOutlets::showTapToPlay2() {
    rec("UIManager.showTapToPlay2");
}
void RecordingOutlets::showCashBubble() {
    rec("UIManager.showCashBubble");
}
void RecordingOutlets::showGameOverPanel() {
    rec("UIManager.showGameOverPanel");
}
void RecordingOutlets::showRevivePanel() {
    rec("UIManager.showRevivePanel");
}
// The bubble counts as made (none is ever left on screen here), so the spacing between
// offers starts again as it does with the real one.
void RecordingOutlets::showBoomBubble() {
    rec("UIManager.showBoomBubble");
    if (CubeManager::instance) CubeManager::instance->initBoomNoFlyTime();
}
void RecordingOutlets::mergeNumber(int number) {
    rec(fmt::format("TaskDataManager.mergeNumber {}", number));
}
void RecordingOutlets::TipEffect(const std::string& des) {
    rec("UIManager.TipEffect " + des);
}
void RecordingOutlets::playRewardVideo() {
    rec("TaskDataManager.playRewardVideo");
}
void RecordingOutlets::addRewardCount() {
    rec("TaskDataManager.addRewardCount");
}
void RecordingOutlets::useSkill(const std::string& name) {
    rec("TaskDataManager.useSkill " + name);
}
void RecordingOutlets::play(const std::string& clip) {
    rec("SoundManager.play " + clip);
}
void RecordingOutlets::playMergeSound() {
    rec("SoundManager.playMergeSound");
}
void RecordingOutlets::playGoldSound() {
    rec("SoundManager.playGoldSound");
}

void RecordingOutlets::CubeMerge(ch::Node* cube, std::function<void()> finished) {
    rec("TweenAniController.CubeMerge");
    if (!tweens_ || !cube) {
        if (finished) finished();
        return;
    }
    ch::Vec3 base = cube->localScale;
    auto seq = tweens_->sequence();
    seq.append(tweens_->scale(cube, base * pulseScale, pulseSeconds));
    seq.append(tweens_->scale(cube, base, pulseSeconds));
    seq.onComplete(std::move(finished));
}

void RecordingOutlets::GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) {
    rec(fmt::format("TweenAniController.GoldPointMove {} {:.2f},{:.2f} {}", goldNum, startPoint.x,
                    startPoint.y, startScale));
    // No coin is drawn, but each one still lands and pays its gold, so the balance is the
    // player's. Every coin takes the same time: drawing flight times from the engine's random
    // source would change every row generated after it.
    auto land = [] {
        if (GameDataManager::instance) GameDataManager::instance->addGold(1);
    };
    if (goldNum <= 0) return;
    if (!tweens_) {
        for (int i = 0; i < goldNum; ++i) land();
        return;
    }
    auto seq = tweens_->sequence();
    seq.appendInterval(coinSeconds);
    for (int i = 0; i < goldNum; ++i) seq.appendCallback(land);
}
void RecordingOutlets::PostEvent(const std::string& eventId,
                                 const std::vector<std::string>& values) {
    rec(joined("AttributionManager.PostEvent " + eventId, values));
}
void RecordingOutlets::SendEvent(const std::string& code, const std::vector<std::string>& params) {
    rec(joined("PostEventScript.SendEvent " + code, params));
}
void RecordingOutlets::sendGameProgress(const std::vector<std::string>& values) {
    rec(joined("PostEventScript.sendGameProgress", values));
}
void RecordingOutlets::initAutoPlayTime() {
    rec("ADManager.initAutoPlayTime");
}
void RecordingOutlets::pauseAutoPlayTime() {
    rec("ADManager.pauseAutoPlayTime");
}
void RecordingOutlets::resumeAutoPlayTime() {
    rec("ADManager.resumeAutoPlayTime");
}
void RecordingOutlets::showBanner() {
    rec("ADManager.showBanner");
}
void RecordingOutlets::hideStep() {
    rec("NewUser.hideStep");
}
void RecordingOutlets::showStep() {
    rec("NewUser.showStep");
}
void RecordingOutlets::nextStep() {
    rec("NewUser.nextStep");
    ++guideStep;
}
int RecordingOutlets::getNowNeedMax() {
    rec("CashDataManager.getNowNeedMax");
    return needMax;
}
