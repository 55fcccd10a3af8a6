/*
 * Checks that the packaged JSON documents can be read and that the required ones exist.
 * checkPackagedResources walks the resource folder, passes each text to the reader that matches
 * its name, and answers with the first problem found, or "" when there is none.
 */
#include "backend/PackagedCheck.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include <fmt/format.h>

#include "backend/CashTiers.h"
#include "backend/ConfigRecords.h"
#include "backend/PackagedResources.h"
#include "storage/TextFile.h"

namespace ch {

namespace fs = std::filesystem;

namespace {

// The reader's complaint about one document ("" when it reads).
std::string readError(const std::string& name, const std::string& text) {
    if (name == "LocationData") return readConfigDocument(text).error;
    if (name == "ShopData") return readPackageList(text).error;
    // rfind from position 0 is a prefix test, so each language's document goes through the same
    // reader.
    if (name == "DailyRewardData" || name.rfind("DailyRewardData_", 0) == 0)
        return readDailyBonusList(text).error;
    if (name == "CashTiers") return readCashTiers(text).error;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) return "not a JSON document";
    return {};
}

}  // namespace

std::string checkPackagedResources() {
    const fs::path dir = packagedResourceDir();
    std::set<std::string> seen;
    std::error_code ec;
    // Errors end the walk without throwing; a folder that cannot be opened is then reported below
    // as LocationData missing.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        const fs::path rel = it->path().lexically_relative(dir);
        // The path below the folder without its extension, with forward slashes: "a/B.json"
        // becomes "a/B".
        const std::string name = (rel.parent_path() / rel.stem()).generic_string();
        seen.insert(name);
        const std::optional<std::string> text = readTextFile(it->path().string());
        const std::string error = text ? readError(name, *text) : "cannot be read";
        if (!error.empty()) return fmt::format("{}: {}", it->path().string(), error);
    }
    for (const char* needed : {"LocationData", "ShopData", "DailyRewardData", "CashTiers"})
        if (!seen.count(needed)) return fmt::format("{}/{}.json: missing", dir.string(), needed);
    return {};
}

}  // namespace ch
