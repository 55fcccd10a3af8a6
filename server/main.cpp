// cubeharbor-server: the reference back end (login, configuration, event log, progress) on
// SQLite or PostgreSQL, and `report`, which prints what a database holds.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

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

// The database named by --db (a file or a postgresql:// address), else the file in the
// data folder.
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
    HttpOptions http;
    std::vector<std::string> gameCodes;
    std::string settings;
    std::string dataDir;
};

// Every connection holds a file descriptor: raise the soft limit so that the connection
// limit, not the descriptor limit, is what refuses clients.
void raiseOpenFileLimit(unsigned connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    rlim_t wanted = static_cast<rlim_t>(connections) + 64;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted) {
        fmt::print(stderr, "warning: open-file limit {} is below --max-connections {}\n",
                   limit.rlim_cur, connections);
    }
}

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
    // One database connection per polling thread at most: a request never waits for one.
    auto db = openServerDatabase(dbPath, true, static_cast<int>(options.http.threads), &error);
    if (!db) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }

    // A client that hangs up mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);
    // Signals are taken by sigwait below, not by whichever thread happens to run.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    raiseOpenFileLimit(options.http.maxConnections);

    ServerCore core(std::move(config), db.get());
    HttpOptions http = options.http;
    http.maxBodyBytes = kMaxBodyBytes;
    http.corsOrigins = setup->settings.cors_origins;
    HttpService service(&core, http);
    int port = service.start(listen.host, listen.port, &error);
    if (port < 0) {
        fmt::print(stderr, "cannot listen on {}: {}\n", options.listen, error);
        return 1;
    }
    bool ipv6 = listen.host.find(':') != std::string::npos;
    fmt::print("listening on {}{}{}:{}\n", ipv6 ? "[" : "", listen.host, ipv6 ? "]" : "", port);
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.stop();
    fmt::print(stderr, "stopped\n");
    return 0;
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
    if (!isPostgresTarget(dbPath) && !std::filesystem::is_regular_file(dbPath, ec)) {
        fmt::print(stderr, "no database at {}\n", dbPath);
        return 1;
    }
    auto db = openServerDatabase(dbPath, false, 1, &error);
    if (!db) {
        fmt::print(stderr, "{}\n", error);
        return 1;
    }
    auto doc = buildReport(*db, options.records, &error);
    if (!doc) {
        fmt::print(stderr, "cannot read {}: {}\n", printableTarget(dbPath), error);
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
                   "database: a file (default: cubeharbor-server.db in the data folder), or "
                   "postgresql://USER@HOST:PORT/DATABASE shared by many servers (the password "
                   "from ~/.pgpass or PGPASSWORD)");
    app.add_option("--config-doc", serveOptions.configDoc,
                   "configuration document served by /api/client/config")
        ->capture_default_str();
    app.add_option("--delay-ms", serveOptions.http.delayMs, "answer every request this much later")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--threads", serveOptions.http.threads,
                   "HTTP polling threads, and database connections at most")
        ->capture_default_str()
        ->check(CLI::Range(1u, 256u));
    app.add_option("--max-connections", serveOptions.http.maxConnections,
                   "open connections at most; more are closed at once")
        ->capture_default_str()
        ->check(CLI::Range(1u, 1000000u));
    app.add_option("--max-per-address", serveOptions.http.maxPerAddress,
                   "open connections per client address at most (0: no limit; use 0 behind a "
                   "reverse proxy, which is one address)")
        ->capture_default_str();
    app.add_option("--request-timeout", serveOptions.http.requestTimeoutSeconds,
                   "seconds for a whole request to arrive after a connection opens or after "
                   "the previous answer; slower connections are closed")
        ->capture_default_str()
        ->check(CLI::Range(1u, 3600u));
    app.add_option("--game-code", serveOptions.gameCodes,
                   "accepted game code (repeat or separate with commas; default: the "
                   "settings' game_code)")
        ->delimiter(',');
    app.add_option("--settings", serveOptions.settings, "settings file");
    app.add_option("--data-dir", serveOptions.dataDir, "data folder");

    ReportOptions reportOptions;
    CLI::App* reportCommand =
        app.add_subcommand("report", "print the players, event counts and progress counts");
    reportCommand->add_option("--db", reportOptions.db, "database file or postgresql:// address");
    reportCommand->add_option("--data-dir", reportOptions.dataDir, "data folder");
    reportCommand->add_option("--settings", reportOptions.settings,
                              "settings file (checked, not otherwise used)");
    reportCommand->add_flag("--records", reportOptions.records,
                            "also list every event and progress report with its fields");

    app.footer(R"(Operations:
  Behind a reverse proxy (nginx, HAProxy, a cloud load balancer): listen on 127.0.0.1 or a
  private address, let the proxy terminate TLS and pass /api/client/ and /healthz through,
  and use --max-per-address 0 (every connection then comes from the proxy). The access log
  shows the proxy's address.
  GET /healthz answers 200 when the database answers, else 503: point the proxy's health
  check at it.
  Many servers: run any number of processes, on any machines, with one
  --db postgresql://... ; they keep no state between requests. Each holds up to --threads
  database connections, so PostgreSQL's max_connections (100 by default) serves about
  (max_connections - 5) / threads processes (23 with the defaults); raise it or put a
  connection pooler in between beyond that. An SQLite file serves one process.)");

    CLI11_PARSE(app, argc, argv);
    if (*reportCommand) return report(reportOptions);
    return serve(serveOptions);
}
