/*
 * Works out the guide's current hint from the board's step number and its two step lists, leaving
 * it hidden when the game is not ready or the new-player flag is already true.
 */
#include "app/cubeharbor/GuideHint.h"

#include "app/scene/Game.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "engine/Node.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

GuideHint currentGuideHint(Game& game) {
    GuideHint hint;
    if (!game.ready() || SaveDataManger::GetBool(Config::Sg_new_user)) return hint;
    CubeManager& cm = game.cubeManager();
    const auto step = static_cast<size_t>(cm.teach_touch_step);
    // The step indexes both lists, so it has to fit both; the sign is tested on the original
    // number because the cast turns -1 into a huge index.
    if (cm.teach_touch_step < 0 || step >= cm.teach_touch_plain_list.size() ||
        step >= cm.teach_move_plain_list.size())
        return hint;
    hint.show = true;
    const int column = cm.teach_move_plain_list[step];
    hint.columnBottom = game.cellCenter(column, 0);
    hint.columnTop = game.cellCenter(column, 8);
    hint.cellSize = game.cellPitch();
    for (const auto& [loc, cube] : cm.cubeItemList) {
        if (cube->teach_cube_index != cm.teach_touch_plain_list[step]) continue;
        hint.cubeShown = true;
        hint.cube = cube->node()->worldPosition().xy();
        break;
    }
    return hint;
}
