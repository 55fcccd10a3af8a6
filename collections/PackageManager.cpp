#include "collections/PackageManager.h"

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"

const PackageData* PackageManager::findPackageItemWithId(const std::string& id) const {
    const NetInfoMgr* net = NetInfoMgr::instance(engine());
    if (!net) return nullptr;
    for (const PackageData& p : net->packageList)
        if (p.id == id) return &p;
    return nullptr;
}
