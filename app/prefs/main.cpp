// cubeharbor-prefs: inspect and edit a player's save store (QA sets up states with it).
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/prefs/BoardPicture.h"
#include "app/prefs/SavedBoard.h"
#include "app/prefs/StoreListing.h"
#include "engine/Log.h"
#include "platform/store/SaveLock.h"
#include "platform/store/SqliteStore.h"
#include "storage/ProgramSetup.h"
#include "storage/SaveDataManger.h"
#include "storage/StoreValueText.h"

namespace {

constexpr const char* kProgram = "cubeharbor-prefs";
// A command line that does not read exits with this, as other programs do.
constexpr int kUsageExit = 2;

// Returns the exit code so that callers can report and leave in one statement. Messages go to
// stderr, which leaves stdout to the data.
int fail(const std::string& message, int code = 1) {
    fmt::print(stderr, "{}: {}\n", kProgram, message);
    return code;
}

int usage(const std::string& message) {
    return fail(message + " (--help for more)", kUsageExit);
}

// No name means the raw slot. An unknown name returns nothing and fills the error, which main
// reports as a usage error.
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
    // In "--data-dir /x dmp" the option and its value are passed over and "dmp" is returned.
    // Nothing is returned when the first plain word is a known subcommand or when there is no such
    // word; CLI11 then judges the line.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") return std::nullopt;
        // These options take the next word as their value. An option with a value that is added to
        // the parser belongs here too, or its value would be taken for a subcommand.
        if (a == "--data-dir" || a == "--settings" || a == "--as" || a == "--png") {
            ++i;
            continue;
        }
        // Also covers the joined form "--as=int", where the value is part of the same word.
        if (!a.empty() && a[0] == '-') continue;
        for (const auto& k : known)
            if (a == k) return std::nullopt;
        return a;
    }
    return std::nullopt;
}

// Empty when the process number is not positive, so the messages read well without it.
std::string heldBy(long pid) {
    return pid > 0 ? fmt::format(" (process {})", pid) : "";
}

// A yes on the terminal; false when stdin is not one (then --yes is needed).
bool confirmed(const std::string& storePath) {
    // Without a terminal there is nobody to ask, so a script cannot confirm by accident through
    // piped input.
    if (!::isatty(STDIN_FILENO)) return false;
    fmt::print(stderr, "Delete every value in {}? [y/N] ", storePath);
    std::fflush(stderr);
    std::string answer;
    // End of input counts as no, as does any answer but the three accepted below.
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Inspect and edit a Cube Harbor save store"};
    app.name(kProgram);
    // Exactly one subcommand is required, so one parsed() test at most is true in the branches
    // below.
    app.require_subcommand(1);
    app.set_version_flag("--version", fmt::format("{} {}", kProgram, CH_APP_VERSION));
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return fmt::format("{}: {} (--help for more)\n", kProgram, e.what());
    });
    // CLI11 keeps references to these variables, and to those declared for the subcommands below,
    // and fills them during parse, so they must live at least until then.
    std::string dataDir, settingsFile;
    app.add_option("--data-dir", dataDir, "Data folder (default: $XDG_DATA_HOME/cubeharbor)");
    app.add_option("--settings", settingsFile,
                   "Settings file (default: settings.json in the settings folder)");

    const std::string kinds = StoreValueText::kindList();
    bool dumpJson = false;
    auto* dump = app.add_subcommand(
        "dump",
        "Print every slot as key<TAB>kind<TAB>value, keys in order with numbers by value (an "
        "array's elements 0, 1, 2, ..., 10), kind int, float or string; in texts \\ tab CR LF "
        "print as \\\\ \\t \\r \\n");
    dump->add_flag("--json", dumpJson,
                   "One JSON object instead: {\"key\": {\"kind\": ..., \"value\": ...}, ...}");

    std::string getKey, getKind;
    auto* get = app.add_subcommand(
        "get",
        "Print a value, one line per element or component. Without --as: the raw slot. A key "
        "not stored under the kind asked for is an error (exit 1) that names the kinds it is "
        "stored as");
    get->add_option("KEY", getKey, "Key text")->required();
    get->add_option("--as", getKind, "Read through an encoding: " + kinds);

    std::string setKey, setKind;
    // A vector lets the option take any number of words. How many are right depends on the kind,
    // so the count is checked after parsing.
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

    std::string deleteKey, deleteKind;
    auto* del = app.add_subcommand(
        "delete",
        "Delete one value: without --as its raw slot; with --as every slot of the encoding "
        "(an array's count and all its elements). A value not stored is an error (exit 1)");
    del->add_option("KEY", deleteKey, "Key text")->required();
    del->add_option("--as", deleteKind, "The encoding: " + kinds);

    bool yes = false;
    auto* wipe = app.add_subcommand(
        "delete-all", "Delete every slot (asks first on a terminal; elsewhere give --yes)");
    wipe->add_flag("--yes", yes, "Do not ask");

    std::string pngPath;
    auto* boardCommand = app.add_subcommand(
        "board",
        "Draw the saved board as the game reads it at start: a text grid (rows 8 to 0, then "
        "the incoming row), or with --png FILE a picture in the game's art. A save the game "
        "would refuse is an error (exit 1) that says why");
    boardCommand->add_option("--png", pngPath, "Write the board as a PNG picture to FILE");

    const std::vector<std::string> subcommands{"dump",   "get",        "set",
                                               "delete", "delete-all", "board"};
    // Runs before the parser so that the message can name the mistaken word.
    if (auto word = unknownSubcommand(argc, argv, subcommands))
        return usage(fmt::format(
            "unknown subcommand \"{}\"; subcommands: dump, get, set, delete, delete-all, board",
            *word));
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Success derives from ParseError in CLI11, so its handler has to come first; otherwise
        // --help would end as a usage error.
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        // Prints the message; the code CLI11 returns is dropped in favour of the single usage
        // code.
        app.exit(e);
        return kUsageExit;
    }
    // Lines the game's code logs (a dropped saved link, say) carry this program's name.
    ch::Log::setSink([](std::string_view line) { fmt::print(stderr, "{}: {}\n", kProgram, line); });

    // Check what can be checked before the store is touched.
    std::string error;
    // Stays Raw for subcommands that have no --as, so the test for an unknown kind below passes
    // for them.
    std::optional<ValueKind> kind = ValueKind::Raw;
    if (get->parsed()) kind = kindOption(getKind, error);
    if (set->parsed()) kind = kindOption(setKind, error);
    if (del->parsed()) kind = kindOption(deleteKind, error);
    if (!kind) return usage(error);
    if ((get->parsed() && getKey.empty()) || (set->parsed() && setKey.empty()) ||
        (del->parsed() && deleteKey.empty()))
        return fail("the key is empty");
    // Only the raw case is counted here. For the other kinds the values go to
    // StoreValueText::write, whose refusal is handled at the end.
    if (set->parsed() && *kind == ValueKind::Raw && setValues.size() != 1)
        return fail(setValues.empty() ? "a value is missing"
                                      : "several values need --as KIND (a raw slot holds one)");

    // A read creates nothing: neither the data folder nor the store; nor does a delete.
    const bool reading = dump->parsed() || get->parsed() || boardCommand->parsed();
    // Only set and delete-all may create the data folder.
    auto setup =
        setUpProgram(dataDir, settingsFile, error, /*makeFolder=*/!reading && !del->parsed());
    if (!setup) return fail(error);
    std::error_code ec;
    // Stops before the store is opened when there is no file to read or delete from. With the
    // error code argument exists() does not throw, and a path that cannot be examined counts as
    // absent.
    if ((reading || del->parsed()) && !std::filesystem::exists(setup->storePath, ec)) {
        if (get->parsed() || del->parsed())
            return fail(fmt::format("\"{}\" is not stored (there is no save store at {})",
                                    get->parsed() ? getKey : deleteKey, setup->storePath));
        return fail(fmt::format("there is no save store at {}", setup->storePath));
    }
    // A running game keeps values it has not saved yet and writes over the store: a write
    // waits until it has gone, and holds the save while it writes so none starts meanwhile.
    std::unique_ptr<ch::SaveLock> saveLock;
    if (reading) {
        // A read takes no lock: it looks whether the game holds the save, warns on stderr and goes
        // on, so the output can still be piped.
        const ch::SaveLock::Holder game = ch::SaveLock::heldBy(setup->dataFolder);
        if (game.busy)
            fmt::print(stderr,
                       "{}: warning: Cube Harbor is running on the save in {}{}; these are the "
                       "values it last saved, and it may change them\n",
                       kProgram, setup->dataFolder, heldBy(game.pid));
    } else {
        // Three outcomes: busy ends the program before anything is written, a lock is kept, and
        // neither of the two gives a warning and lets the write go ahead.
        ch::SaveLock::Taken taken = ch::SaveLock::take(setup->dataFolder);
        if (taken.busy)
            return fail(fmt::format(
                "Cube Harbor is running on the save in {}{}: close it first (nothing was "
                "changed)",
                setup->dataFolder, heldBy(taken.holder)));
        if (!taken.lock)
            fmt::print(stderr,
                       "{}: warning: the save cannot be locked ({}); a game started now "
                       "could write over this change\n",
                       kProgram, taken.error);
        // Held until main returns. It is declared before the store, so the store is destroyed
        // first and the lock is released after it.
        saveLock = std::move(taken.lock);
    }
    // Asked once the lock has been dealt with, so a lock that was obtained also covers the time
    // spent waiting for the answer. With --yes the question is skipped.
    if (wipe->parsed() && !yes && !confirmed(setup->storePath))
        return fail("delete-all deletes every stored value: give --yes to confirm");
    auto store = ch::SqliteStore::open(setup->storePath, error);
    if (!store) return fail(error);
    // Two views of one store: this one reads and writes encoded values, while the slot functions
    // use the store directly.
    SaveDataManger save{*store};

    if (dump->parsed()) {
        // Both output forms share this order; the plain form prints one slot a line with tabs
        // between its three fields.
        const std::vector<ch::Slot> slots = prefs::orderedSlots(*store);
        if (dumpJson) {
            fmt::print("{}", prefs::slotsJson(slots));
            return 0;
        }
        for (const auto& slot : slots)
            fmt::print("{}\t{}\t{}\n", slot.key, StoreValueText::slotKindName(slot.kind),
                       StoreValueText::slotValueLine(slot));
        return 0;
    }
    if (get->parsed()) {
        // Needed even when the kind does match, because the same list decides whether it fits and
        // supplies the hint if it does not.
        const std::vector<ValueKind> held = prefs::storedKinds(*store, getKey);
        // storedKinds does not list Raw, so a raw read asks for the key itself.
        const bool fits = *kind == ValueKind::Raw
                              ? store->hasKey(getKey)
                              : std::find(held.begin(), held.end(), *kind) != held.end();
        if (!fits) {
            const std::string as = *kind == ValueKind::Raw
                                       ? "in a slot of its own"
                                       : fmt::format("as {}", StoreValueText::kindName(*kind));
            if (held.empty()) return fail(fmt::format("\"{}\" is not stored {}", getKey, as));
            // If only "doneBool" exists, a plain get of "done" finds no slot of its own, and the
            // message says it is stored as bool and proposes --as bool. With several kinds the
            // first in storedKinds order is proposed.
            return fail(fmt::format("\"{}\" is not stored {}: it is stored as {} (get {} --as {})",
                                    getKey, as, prefs::kindNames(held), getKey,
                                    StoreValueText::kindName(held.front())));
        }
        auto values = StoreValueText::read(save, getKey, *kind, error);
        if (!values) return fail(error);
        for (const auto& v : *values) fmt::print("{}\n", v);
        return 0;
    }
    if (boardCommand->parsed()) {
        // The error text is filled either by a save without a board or by the game's refusal; both
        // end with exit code 1.
        auto board = prefs::readSavedBoard(save, error);
        if (!board) return fail(error);
        if (pngPath.empty()) {
            fmt::print("{}", prefs::boardText(*board));
            return 0;
        }
        if (!prefs::writeBoardPicture(*board, pngPath, error)) return fail(error);
        return 0;
    }
    if (del->parsed()) {
        // The names are copied out before the first delete, so removing slots does not disturb the
        // search for them.
        const std::vector<std::string> slots = prefs::slotsOf(*store, deleteKey, *kind);
        // Returns before the commit, so a failed delete leaves the store as it was.
        if (slots.empty()) {
            const std::string as = *kind == ValueKind::Raw
                                       ? ""
                                       : fmt::format(" as {}", StoreValueText::kindName(*kind));
            return fail(fmt::format("\"{}\" is not stored{}", deleteKey, as));
        }
        for (const auto& k : slots) store->deleteKey(k);
    }
    if (set->parsed()) {
        if (!StoreValueText::write(save, setKey, *kind, setValues, error)) {
            // One value may need several slots, such as an array's count and elements; the
            // rollback drops those already written when a later step fails.
            store->rollback();
            return fail(error);
        }
    }
    if (wipe->parsed()) store->deleteAll();
    // Reached by set, delete and delete-all alone, since the reading commands have returned by
    // now. Their changes become permanent together here.
    store->commit();
    // The deletes and the commit are called without looking at a result, so the store's last error
    // is what tells whether they worked. Success is reported only after this test.
    if (!store->lastError().empty()) return fail(store->lastError());
    return 0;
}
