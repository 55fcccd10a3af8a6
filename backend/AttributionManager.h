// Sends the game's attribution events: seven kinds, each with its token and its named
// parameters filled from the caller's values in order.
#pragma once
#include <string>
#include <vector>

#include "backend/EventId.h"
#include "storage/MonoSingleton.h"

struct EventToken {
    EVENT_ID event_id;
    std::string token_iOS;
    std::string token_Android;
};

class AttributionManager : public MonoSingleton<AttributionManager, "AttributionManager"> {
  public:
    // Tokens by kind; filled from the settings on creation.
    std::vector<EventToken> eventTokenList;

    // Values missing from the list are sent as empty texts (and the gap is logged).
    void PostEvent(EVENT_ID event_id, const std::vector<std::string>& valueList = {});

    static const char* kindName(EVENT_ID id);

    void awake() override;
    void onDestroy() override;
};
