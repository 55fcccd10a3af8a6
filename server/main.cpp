// cubeharbor-server: the reference back end (login, configuration, event log, progress) on
// SQLite, and `report`, which prints what a database holds.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backend/PackagedResources.h"
#include "server/HttpService.h"
#include "server/ServerCore.h"
#include "server/ServerDatabase.h"
#include "server/ServerReport.h"
#include "storage/DataFolder.h"
#include "storage/ProgramSetup.h"
#include "storage/Settings.h"
#include "storage/TextFile.h"

namespace {

using namespace ch::server;

constexpr size_t kMaxBodyBytes = 64 * 1024;

struct Listen {
    std::string host;
    int port = 0;
};

bool parseListen(const std::string& text, Listen* out) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string port = text.substr(colon + 1);
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    int value = std::stoi(port);
    if (value > 65535 || host.empty()) return false;
    out->host = host;
    out->port = value;
    return true;
}

// The database named by --db, else the one in the data folder.
bool databasePath(const std::string& db, const std::string& dataFolder, std::string* path) {
    if (!db.empty()) {
        *path = db;
        return true;
    }
    std::string error;
    auto folder = DataFolder::resolve(dataFolder, error);
    if (!folder) {
        fmt::print(stderr, "{}\n", error);
        return false;
    }
    *path = (std::filesystem::path(*folder) / "cubeharbor-server.db").string();
    return true;
}

struct ServeOptions {
    std::string listen = "127.0.0.1:8080";
    std::string db;
    std::string configDoc = ch::packagedResourceDir() + "/LocationData.json";
    int delayMs = 0;
    std::vector<std::string> gameCodes;
    std::string settings;
    std::string dataDir;
};

int serve(const ServeOptions& options) {
    Listen listen;
    if (!parseListen(options.listen, &listen)) {
        fmt::print(stderr, "--listen expects HOST:PORT, got \"{}\"\n", options.listen);
        return 1;
    }
    std::string error;
    auto setup = setUpProgram(options.dataDir, options.settings, error);
    if (!setup) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    ServerCoreConfig config;
    config.maxBodyBytes = kMaxBodyBytes;
    config.gameCodes = options.gameCodes;
    if (config.gameCodes.empty()) config.gameCodes.push_back(setup->settings.game_code);
    for (const auto& code : config.gameCodes) {
        if (code.empty()) {
            fmt::print(stderr, "--game-code: empty game code\n");
            return 1;
        }
    }
    const std::optional<std::string> document = readTextFile(options.configDoc);
    if (!document) {
        fmt::print(stderr, "cannot read configuration document {}\n", options.configDoc);
        return 1;
    }
    config.configDocument = *document;
    if (!nlohmann::json::accept(config.configDocument)) {
        fmt::print(stderr, "configuration document {} is not valid JSON\n", options.configDoc);
        return 1;
    }
    std::string dbPath;
    if (!databasePath(options.db, setup->dataFolder, &dbPath)) return 1;
    auto db = ServerDatabase::open(dbPath, true, &error);
    if (!db) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }

    // A client that hangs up mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);
    // Signals go to one waiting thread, not to whichever worker happens to run.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServerCore core(std::move(config), db.get());
    HttpService service(&core, options.delayMs, kMaxBodyBytes);
    int port = service.bind(listen.host, listen.port);
    if (port < 0) {
        fmt::print(stderr, "cannot listen on {}\n", options.listen);
        return 1;
    }

    std::atomic<bool> signalled = false, finished = false;
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        // A stop that lands before the listener is running is lost (the library only stops a
        // running listener), so it is repeated until the listener has returned.
        while (!finished) {
            service.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    bool ipv6 = listen.host.find(':') != std::string::npos;
    fmt::print("listening on {}{}{}:{}\n", ipv6 ? "[" : "", listen.host, ipv6 ? "]" : "", port);
    std::fflush(stdout);
    bool ok = service.run();
    finished = true;
    if (!signalled) pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    fmt::print(stderr, "stopped\n");
    return ok || signalled ? 0 : 1;
}

struct ReportOptions {
    std::string db;
    std::string dataDir;
    std::string settings;
    bool records = false;
};

int report(const ReportOptions& options) {
    std::string error;
    if (!options.settings.empty() && !Settings::load(options.settings, error)) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    std::string dbPath;
    if (!databasePath(options.db, options.dataDir, &dbPath)) return 1;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dbPath, ec)) {
        fmt::print(stderr, "no database at {}\n", dbPath);
        return 1;
    }
    auto db = ServerDatabase::open(dbPath, false, &error);
    if (!db) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    auto doc = buildReport(*db, options.records, &error);
    if (!doc) {
        fmt::print(stderr, "cannot read {}: {}\n", dbPath, error);
        return 1;
    }
    fmt::print("{}", reportText(*doc));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Cube Harbor reference back end: login, configuration, event log, progress"};
    ServeOptions serveOptions;
    app.add_option("--listen", serveOptions.listen, "HOST:PORT to listen on; port 0 picks one")
        ->capture_default_str()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--db", serveOptions.db,
                   "database file (default: cubeharbor-server.db in the data folder)");
    app.add_option("--config-doc", serveOptions.configDoc,
                   "configuration document served by /api/client/config")
        ->capture_default_str();
    app.add_option("--delay-ms", serveOptions.delayMs, "answer every request this much later")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--game-code", serveOptions.gameCodes,
                   "accepted game code (repeat or separate with commas; default: the "
                   "settings' game_code)")
        ->delimiter(',');
    app.add_option("--settings", serveOptions.settings, "settings file");
    app.add_option("--data-dir", serveOptions.dataDir, "data folder");

    ReportOptions reportOptions;
    CLI::App* reportCommand =
        app.add_subcommand("report", "print the players, event counts and progress counts");
    reportCommand->add_option("--db", reportOptions.db, "database file");
    reportCommand->add_option("--data-dir", reportOptions.dataDir, "data folder");
    reportCommand->add_option("--settings", reportOptions.settings,
                              "settings file (checked, not otherwise used)");
    reportCommand->add_flag("--records", reportOptions.records,
                            "also list every event and progress report with its fields");

    CLI11_PARSE(app, argc, argv);
    if (*reportCommand) return report(reportOptions);
    return serve(serveOptions);
}
