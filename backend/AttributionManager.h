// Sends the game's attribution events: seven kinds, each with its token and its named
// parameters filled from the caller's values in order.
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"

enum class EVENT_ID {
    guide_step = 0,
    money_change = 1,
    set_player_id = 2,
    stage_end = 3,
    stage_start = 4,
    ad = 5,
    open = 6,
};

struct EventToken {
    EVENT_ID event_id;
    std::string token_iOS;
    std::string token_Android;
};

class AttributionManager : public ch::Behaviour {
  public:
    static AttributionManager* instance;
    // The game makes it with the scene; made on first use where it did not.
    static AttributionManager* GetOrMake();

    // Tokens by kind; filled from the settings on creation.
    std::vector<EventToken> eventTokenList;

    // Values missing from the list are sent as empty texts (and the gap is logged).
    void PostEvent(EVENT_ID event_id, const std::vector<std::string>& valueList = {});

    static const char* kindName(EVENT_ID id);

    void awake() override;
    void onDestroy() override;
};
