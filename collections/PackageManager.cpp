/*
 * Finds package records in the downloaded list and brings up the package cash reward over the
 * screen.
 */
#include "collections/PackageManager.h"

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "engine/Node.h"
#include "outlets/GameOutlets.h"
#include "screens/PopUp.h"
#include "screens/UIManager.h"

const PackageData* PackageManager::findPackageItemWithId(const std::string& id) const {
    const NetInfoMgr* net = NetInfoMgr::instance(engine());
    if (!net) return nullptr;
    // The pointer returned goes into NetInfoMgr's own list, not to a copy, so it must not be kept
    // across a change to that list.
    for (const PackageData& p : net->packageList)
        if (p.id == id) return &p;
    return nullptr;
}

void PackageManager::payCash() {
    GameOutlets::of(engine()).rewards->ShowCashRewardPanel(CashOrigin::Package, 1);
    // Pop-ups draw in the order they were made, and the cash reward was made first.
    if (UIManager* ui = UIManager::instance(engine()))
        if (PopUp* cash = ui->popUpNamed("CashRewardPanel"); cash && cash->node()->parent())
            cash->node()->setSiblingIndex(static_cast<int>(cash->node()->parent()->childCount()));
}
