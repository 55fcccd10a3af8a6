#include "app/cubeharbor/GuideStandIn.h"

#include "app/scene/Game.h"
#include "app/scene/StandInOutlets.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// The guide has six steps; the sixth move takes its step count past 5.
constexpr int kLastGuideStep = 5;
}  // namespace

bool finishGuideWhenDone(Game& game) {
    if (!game.ready() || SaveDataManger::GetBool(Config::Sg_new_user)) return false;
    if (game.standIns().guide.steps <= kLastGuideStep || !game.isSettled()) return false;
    SaveDataManger::SetBool(Config::Sg_new_user, true);
    game.rise();
    game.tapToPlay();
    return true;
}
