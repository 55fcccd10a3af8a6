// The attribution analytics service as the game sees it: an event made from a token, with
// named text parameters in order, handed over for tracking. Nothing is read back.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ch {

struct AttributionEvent {
    std::string kind;   // the event kind's name ("ad", "guide_step", ...)
    std::string token;  // empty when no token is configured for the kind
    std::vector<std::pair<std::string, std::string>> params;
};

class AttributionService {
  public:
    virtual ~AttributionService() = default;
    virtual void track(const AttributionEvent& event) = 0;
};

}  // namespace ch
