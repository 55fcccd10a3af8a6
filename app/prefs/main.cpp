// cubeharbor-prefs: inspect and edit a player's save store (QA sets up states with it).
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"
#include "storage/ProgramSetup.h"
#include "storage/SaveDataManger.h"
#include "storage/StoreValueText.h"

namespace {

int fail(const std::string& message) {
    fmt::print(stderr, "cubeharbor-prefs: {}\n", message);
    return 1;
}

std::optional<ValueKind> kindOption(const std::string& name, std::string& error) {
    if (name.empty()) return ValueKind::Raw;
    auto kind = StoreValueText::parseKind(name);
    if (!kind)
        error = fmt::format("unknown kind \"{}\"; kinds: {}", name, StoreValueText::kindList());
    return kind;
}

// The first word that is not an option (or an option's value) must name a subcommand; CLI11
// alone would only say that one is required.
std::optional<std::string> unknownSubcommand(int argc, char** argv,
                                             const std::vector<std::string>& known) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") return std::nullopt;
        if (a == "--data-dir" || a == "--settings") {
            ++i;
            continue;
        }
        if (!a.empty() && a[0] == '-') continue;
        for (const auto& k : known)
            if (a == k) return std::nullopt;
        return a;
    }
    return std::nullopt;
}

// A yes on the terminal; false when stdin is not one (then --yes is needed).
bool confirmed(const std::string& storePath) {
    if (!::isatty(STDIN_FILENO)) return false;
    fmt::print(stderr, "Delete every value in {}? [y/N] ", storePath);
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Inspect and edit a Cube Harbor save store"};
    app.require_subcommand(1);
    std::string dataDir, settingsFile;
    app.add_option("--data-dir", dataDir, "Data folder (default: $XDG_DATA_HOME/cubeharbor)");
    app.add_option("--settings", settingsFile,
                   "Settings file (default: settings.json in the data folder)");

    const std::string kinds = StoreValueText::kindList();
    auto* dump = app.add_subcommand(
        "dump",
        "Print every slot as key<TAB>kind<TAB>value, sorted by key (kind: int, float or "
        "string; in texts \\ tab CR LF print as \\\\ \\t \\r \\n)");

    std::string getKey, getKind;
    auto* get = app.add_subcommand(
        "get", "Print a value, one line per element or component. Without --as: the raw slot");
    get->add_option("KEY", getKey, "Key text")->required();
    get->add_option("--as", getKind, "Read through an encoding: " + kinds);

    std::string setKey, setKind;
    std::vector<std::string> setValues;
    auto* set = app.add_subcommand(
        "set",
        "Store a value. Arrays take zero or more values, vector2/3 and quaternion 2, 3 and 4, "
        "other kinds one. Without --as: one value into a raw slot, of the slot's present kind "
        "when the key exists, else int if it reads as one, else float, else string. Put -- "
        "before the key when it or a value starts with '-' and is not a number");
    set->add_option("KEY", setKey, "Key text")->required();
    set->add_option("VALUE", setValues, "Values");
    set->add_option("--as", setKind, "Write through an encoding: " + kinds);

    bool yes = false;
    auto* wipe = app.add_subcommand(
        "delete-all", "Delete every slot (asks first on a terminal; elsewhere give --yes)");
    wipe->add_flag("--yes", yes, "Do not ask");

    if (auto word = unknownSubcommand(argc, argv, {"dump", "get", "set", "delete-all"}))
        return fail(
            fmt::format("unknown subcommand \"{}\"; subcommands: dump, get, set, "
                        "delete-all (--help for more)",
                        *word));
    CLI11_PARSE(app, argc, argv);

    // Check what can be checked before the store is touched.
    std::string error;
    std::optional<ValueKind> kind = ValueKind::Raw;
    if (get->parsed()) kind = kindOption(getKind, error);
    if (set->parsed()) kind = kindOption(setKind, error);
    if (!kind) return fail(error);
    if ((get->parsed() && getKey.empty()) || (set->parsed() && setKey.empty()))
        return fail("the key is empty");
    if (set->parsed() && *kind == ValueKind::Raw && setValues.size() != 1)
        return fail(setValues.empty() ? "a value is missing"
                                      : "several values need --as KIND (a raw slot holds one)");

    // A read creates nothing: neither the data folder nor the store.
    const bool reading = dump->parsed() || get->parsed();
    auto setup = setUpProgram(dataDir, settingsFile, error, /*makeFolder=*/!reading);
    if (!setup) return fail(error);
    std::error_code ec;
    if (reading && !std::filesystem::exists(setup->storePath, ec)) {
        if (get->parsed())
            return fail(fmt::format("\"{}\" is not stored (there is no save store at {})", getKey,
                                    setup->storePath));
        return fail(fmt::format("there is no save store at {}", setup->storePath));
    }
    if (wipe->parsed() && !yes && !confirmed(setup->storePath))
        return fail("delete-all deletes every stored value: give --yes to confirm");
    auto store = ch::SqliteStore::open(setup->storePath, error);
    if (!store) return fail(error);
    SaveDataManger save{*store};

    if (dump->parsed()) {
        for (const auto& slot : store->slots())
            fmt::print("{}\t{}\t{}\n", slot.key, StoreValueText::slotKindName(slot.kind),
                       StoreValueText::slotValueLine(slot));
        return 0;
    }
    if (get->parsed()) {
        if (*kind != ValueKind::Raw && !StoreValueText::isStored(save, getKey, *kind))
            return fail(
                fmt::format("\"{}\" is not stored as {}", getKey, StoreValueText::kindName(*kind)));
        auto values = StoreValueText::read(save, getKey, *kind, error);
        if (!values) return fail(error);
        for (const auto& v : *values) fmt::print("{}\n", v);
        return 0;
    }
    if (set->parsed()) {
        if (!StoreValueText::write(save, setKey, *kind, setValues, error)) {
            store->rollback();
            return fail(error);
        }
    }
    if (wipe->parsed()) store->deleteAll();
    store->commit();
    if (!store->lastError().empty()) return fail(store->lastError());
    return 0;
}
