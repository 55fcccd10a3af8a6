// The seven kinds of attribution event (AttributionManager sends them).
#pragma once

enum class EVENT_ID {
    guide_step = 0,
    money_change = 1,
    set_player_id = 2,
    stage_end = 3,
    stage_start = 4,
    ad = 5,
    open = 6,
};
