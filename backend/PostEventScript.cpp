/*
 * Builds form posts for the back end's event log and progress report. An event first goes through
 * its side effects (a line in the developer's text, replaced parameters, an attribution event) and
 * then becomes a form; the progress report turns stored totals into numbered fields. Both end in
 * the same post step, which drops the form when offline and otherwise only logs the reply.
 */
#include "backend/PostEventScript.h"

#include <fmt/format.h>

#include "backend/AttributionManager.h"
#include "backend/BackendContext.h"
#include "backend/NetWorkManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/SaveDataManger.h"

// Looks the placement up by exact text; one missing from the table, such as "17" or an empty text,
// gets the same description as "10".
const char* rewardedPlacementDescription(const std::string& placement) {
    static const std::pair<const char*, const char*> table[] = {
        {"10", "阶段奖励"},     {"11", "25奖励"},
        {"12", "死亡复活"},     {"13", "大转盘奖励"},
        {"14", "签到奖励翻倍"}, {"15", "大转盘停止"},
        {"16", "碎片奖励"},     {"18", "现金方块消除"},
        {"19", "获得额外技能"}, {"20", "关卡选择"},
        {"21", "气泡奖励"},     {"23", "每日任务"},
        {"24", "炸弹使用"},     {"27", "Roblox商店内碎片获得"},
    };
    for (const auto& [key, description] : table)
        if (placement == key) return description;
    return "阶段奖励";
}

// Three placements are matched; anything else, an empty text included, falls through to the last
// description.
const char* interstitialPlacementDescription(const std::string& placement) {
    if (placement == "111") return "暂停菜单的Restart按钮";
    if (placement == "112") return "NoThanks";
    if (placement == "113") return "后台切前台时";
    return "复活弹窗的关闭按钮";
}

// Copies the version, game code and channel once, so a later change in the context does not reach
// the forms; the user id is read afresh for each form.
void PostEventScript::awake() {
    MonoSingleton::awake();
    const BackendContext& ctx = BackendContext::of(engine());
    version = ctx.device.appVersion;
    GameCode = ctx.settings.gameCode;
    Channel = ctx.settings.channel;
}

void PostEventScript::start() {
    every(
        kProgressInterval, [this] { sendStoredProgress(); }, "progress");
}

void PostEventScript::onDestroy() {
    MonoSingleton::onDestroy();
}

void PostEventScript::SendEvent(int event_id, std::optional<std::string> p1,
                                std::optional<std::string> p2, std::optional<std::string> p3) {
    if (text && event_id >= 9000 && event_id <= 9099) {
        ch::TextPart& part = text->text() ? *text->text() : text->addText();
        part.text += fmt::format("\n{}id:{}  p1:{}", DateText::general(engine().calendar().now()),
                                 event_id, p1.value_or(""));
    }
    // For these ids the caller's parameters are discarded. With Sg_new_user set they become
    // Sg_now_max, allTime() and Sg_now_score; otherwise all three are "0".
    if (event_id >= 1100 && event_id <= 1199) {
        if (SaveDataManger::of(engine()).GetBool(Config::Sg_new_user)) {
            const auto& allTime = BackendContext::of(engine()).allTime;
            p1 = std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_now_max));
            p2 = fmt::format("{}", allTime ? allTime() : 0.0f);
            p3 = std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_now_score));
        } else {
            p1 = "0", p2 = "0", p3 = "0";
        }
    }
    // The second value tells the two kinds of ad apart: "1" here for rewarded, "0" below for
    // interstitial.
    if (event_id == 9002) {
        if (auto* a = AttributionManager::GetInstance(engine()))
            a->PostEvent(EVENT_ID::ad, {rewardedPlacementDescription(p1.value_or("")), "1"});
    }
    if (event_id == 9102) {
        if (auto* a = AttributionManager::GetInstance(engine()))
            a->PostEvent(EVENT_ID::ad, {interstitialPlacementDescription(p1.value_or("")), "0"});
    }
    ch::FormFields form = {
        {"gameCode", GameCode},
        {"userId", SaveDataManger::of(engine()).GetString(ConstConfig::LocalServerId)},
        {"version", version},
        {"channel", Channel},
        {"operateId", std::to_string(event_id)},
    };
    // An absent parameter leaves its field out, while an empty text is still sent. The others keep
    // their numbers: p1 and p3 alone give params1 and params3.
    if (p1) form.emplace_back("params1", *p1);
    if (p2) form.emplace_back("params2", *p2);
    if (p3) form.emplace_back("params3", *p3);
    post(ConstConfig::LogPath, form);
}

// Position decides the field name, since sendGameProgress numbers by index: Sg_gold goes out as
// resource1 and Sg_frag as resource7. Reordering this list would change what each field means.
std::vector<std::string> PostEventScript::storedProgressValues(const SaveDataManger& save) {
    std::vector<std::string> values;
    for (const std::string* key :
         {&Config::Sg_gold, &Config::Sg_max_number, &Config::cash_number, &Config::Sg_allscore,
          &Config::Sg_allstart, &Config::Sg_score, &Config::Sg_frag})
        values.push_back(std::to_string(save.GetInt(*key)));
    return values;
}

void PostEventScript::sendStoredProgress() {
    sendGameProgress(storedProgressValues(SaveDataManger::of(engine())));
}

void PostEventScript::sendGameProgress(const std::vector<std::string>& valueList) {
    ch::FormFields form = {
        {"gameCode", GameCode},
        {"userId", SaveDataManger::of(engine()).GetString(ConstConfig::LocalServerId)},
        {"gameVersion", version},
        {"channel", Channel},
    };
    for (size_t i = 0; i < valueList.size(); ++i)
        form.emplace_back(fmt::format("resource{}", i + 1), valueList[i]);
    post(ConstConfig::GameProgressPath, form);
}

void PostEventScript::post(const std::string& path, const ch::FormFields& form) {
    const BackendContext& ctx = BackendContext::of(engine());
    if (!ctx.online()) return;
    // Polled by NetWorkManager each frame; make sure it exists.
    NetWorkManager::GetInstance(engine());
    // The callback captures nothing, so it does not depend on this object still existing when the
    // reply arrives.
    ctx.http->postForm(ctx.settings.backendUrl + path, form, [](const ch::HttpResponse& r) {
        // Other outcomes log the body, so a reply with an HTTP error status is logged like a
        // successful one.
        if (r.status == 0 && !r.error.empty())
            ch::Log::write(r.error);
        else
            ch::Log::write(r.body);
    });
}
