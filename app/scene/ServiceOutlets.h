// The board's attribution and event-log outlets in a running game: every call is written
// down by the recorder (tests read it) and handed on to the real AttributionManager and
// PostEventScript, which send it to the attribution service and the back end.
#pragma once
#include <string>
#include <vector>

#include "board/BoardOutlets.h"

class ServiceOutlets : public AttributionOutlet, public EventLogOutlet {
  public:
    explicit ServiceOutlets(RecordingOutlets* recorder) : recorder_(recorder) {}

    void PostEvent(const std::string& eventId, const std::vector<std::string>& values) override;
    void SendEvent(const std::string& code, const std::vector<std::string>& params) override;
    void sendGameProgress(const std::vector<std::string>& values) override;

  private:
    RecordingOutlets* recorder_;
};
