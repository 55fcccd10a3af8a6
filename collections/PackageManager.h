// The package screen's shared state: the theme tab, the lock that holds the screen still
// while an unlock animation runs, and the lookup of package records by id.
#pragma once
#include <string>

#include "engine/OneInstance.h"

struct PackageData;
class ThemesBar;

class PackageManager : public ch::OneInstance<PackageManager, "PackageManager"> {
  public:
    ThemesBar* themesBar = nullptr;
    // False while an unlock animation runs: the screen neither closes nor switches tabs nor
    // sells block skins.
    bool canClose = true;

    // The first record of the package list with this id, or nullptr.
    const PackageData* findPackageItemWithId(const std::string& id) const;
    // The package cash reward, drawn over the package screen.
    void payCash();
};
