// Packaged text resources (the JSON documents shipped with the game), read by name.
// "LocationData" is the file LocationData.json in the resource folder; names may hold
// subfolders ("RobloxShop/RobloxJson/RobloxData").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ch {

// The folder in use: the one set at run time, else the build's resource folder.
std::string packagedResourceDir();
// Installed copies point this at their own folder; an empty text restores the default.
void setPackagedResourceDir(std::string dir);

// The resource's text, or nothing when there is no such resource (or the name is not a
// plain relative name).
std::optional<std::string> readPackagedText(std::string_view name);

}  // namespace ch
