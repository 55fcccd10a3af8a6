// Packaged text resources (the JSON documents shipped with the game), read by name.
// "LocationData" is the file LocationData.json in the resource folder; names may hold
// subfolders ("RobloxShop/RobloxJson/RobloxData").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ch {

// The folder in use: the one set at run time, else the one found beside the running program
// (see findPackagedResourceDir).
std::string packagedResourceDir();
// Tests point this at a folder of their own; an empty text restores the default.
void setPackagedResourceDir(std::string dir);

// The resource folder of a program living in exeDir: the nearest share/cubeharbor holding
// LocationData.json at exeDir/.. or up to three folders further up (installed: bin/../share;
// build tree: build/share, a link to the sources' resources, seen from build/app or
// build/tests/x). None found: exeDir/../share/cubeharbor, so errors name where it should be.
std::string findPackagedResourceDir(const std::string& exeDir);

// The folder of the running program (from /proc/self/exe), or "." when it cannot be read.
std::string executableDir();

// The resource's text, or nothing when there is no such resource (or the name is not a
// plain relative name).
std::optional<std::string> readPackagedText(std::string_view name);

}  // namespace ch
