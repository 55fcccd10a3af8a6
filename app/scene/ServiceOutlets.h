// The board's attribution and event-log outlets in a running game: each call goes on to the
// engine's AttributionManager and PostEventScript, which send it to the attribution service
// and the back end.
#pragma once
#include <string>
#include <vector>

#include "outlets/GameOutlets.h"

class ServiceOutlets : public AttributionOutlet, public EventLogOutlet {
  public:
    explicit ServiceOutlets(ch::Engine& engine) : engine_(engine) {}

    void PostEvent(EVENT_ID event_id, const std::vector<std::string>& values) override;
    void SendEvent(int event_id, std::optional<std::string> p1, std::optional<std::string> p2,
                   std::optional<std::string> p3) override;
    void sendGameProgress(const std::vector<std::string>& values) override;

  private:
    ch::Engine& engine_;
};
