// Reports what the player does to the back end's event log, and sends the progress report
// (seven stored totals) every 120 seconds and on request. Best effort: nothing is queued,
// retried or stored.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "backend/HttpClient.h"
#include "storage/MonoSingleton.h"
#include "storage/Settings.h"

namespace ch {
class Node;
}

class SaveDataManger;

class PostEventScript : public MonoSingleton<PostEventScript, "PostEventScript"> {
  public:
    std::string version;
    std::string GameCode{kDefaultGameCode};
    std::string Channel{kDefaultChannel};
    // A developer's view of ad events (a node with a text part); usually absent.
    ch::Node* text = nullptr;

    void SendEvent(int event_id, std::optional<std::string> p1 = std::nullopt,
                   std::optional<std::string> p2 = std::nullopt,
                   std::optional<std::string> p3 = std::nullopt);
    void SendNoParaEvent(int event_id) { SendEvent(event_id); }
    void sendGameProgress(const std::vector<std::string>& valueList);
    // The report with the seven stored totals, in their order.
    void sendStoredProgress();
    static std::vector<std::string> storedProgressValues(const SaveDataManger& save);

    static constexpr double kProgressInterval = 120;

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void post(const std::string& path, const ch::FormFields& form);
};

// The attribution description of a rewarded-video placement (event 9002) and of an
// interstitial placement (event 9102).
const char* rewardedPlacementDescription(const std::string& placement);
const char* interstitialPlacementDescription(const std::string& placement);
