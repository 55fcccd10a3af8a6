// cubeharbor-server: the reference back end (login, configuration, event log, progress) on
// SQLite or PostgreSQL, and `report`, which prints what a database holds.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "backend/PackagedResources.h"
#include "server/HttpService.h"
#include "server/ListenAddress.h"
#include "server/ServerCore.h"
#include "server/ServerDatabase.h"
#include "server/ServerReport.h"
#include "server/ServerReportPage.h"
#include "storage/DataFolder.h"
#include "storage/Settings.h"
#include "storage/TextFile.h"

namespace {

using namespace ch::server;

constexpr const char* kProgram = "cubeharbor-server";

// Every message names the program, as its neighbours' do: "cubeharbor-server: ...".
template <typename... Args>
void say(fmt::format_string<Args...> format, Args&&... args) {
    // The message is formatted first and then passed as an argument, so braces in a path or an
    // error text are not taken for placeholders. It goes to stderr, which keeps stdout for the
    // report and the listening line.
    fmt::print(stderr, "{}: {}\n", kProgram, fmt::format(format, std::forward<Args>(args)...));
}

// Settings an operator may also give in the environment (a service unit, a container);
// a flag on the command line wins over its variable.
constexpr const char* kEnvListen = "CUBEHARBOR_LISTEN";
// Used both for serving and for report; the other two variables matter only when serving.
constexpr const char* kEnvDb = "CUBEHARBOR_DB";
constexpr const char* kEnvCorsOrigins = "CUBEHARBOR_CORS_ORIGINS";

// Where a value came from, for messages: the flag or the variable.
struct Source {
    std::string value;
    std::string name;
};

// The flag's value when given, else the variable's when set and not empty, else fallback.
Source fromFlagOrEnv(const CLI::Option* flag, const std::string& value, const char* variable,
                     const std::string& fallback) {
    // count() is what tells a flag given from one left out: the value cannot, since the option's
    // variable may already hold a default.
    if (flag->count() > 0) return {value, flag->get_name()};
    if (const char* env = std::getenv(variable); env && *env) return {env, variable};
    return {fallback, flag->get_name()};
}

// Trims spaces, but not tabs, around each item and drops empty items: "a, b,,c" gives a, b and c.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // The <= allows a pass at the very end of the text: after "a," start is 2, equal to the size,
    // so the item is empty and start becomes 3, which ends the loop. A missing comma is taken to
    // stand at the end.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

// 65536 bytes. serve hands this one limit to both the core and the HTTP service, so the two agree.
constexpr size_t kMaxBodyBytes = 64 * 1024;

// The database named by --db (a file or a postgresql:// address), else the file in the
// data folder.
bool databasePath(const std::string& db, const std::string& dataFolder, std::string* path) {
    if (!db.empty()) {
        *path = db;
        return true;
    }
    std::string error;
    // serve passes the folder that serverSettings has already settled, report the --data-dir text
    // as given.
    auto folder = DataFolder::resolve(dataFolder, error);
    if (!folder) {
        say("{}", error);
        return false;
    }
    *path = (std::filesystem::path(*folder) / "cubeharbor-server.db").string();
    return true;
}

// The --settings file, else settings.json in the data folder when there is one, else the
// defaults. The data folder is made only when the database file lives in it (makeFolder);
// with a --db of its own the server needs no folder at all, not even a home.
std::optional<Settings> serverSettings(const std::string& dataDir, const std::string& settingsFile,
                                       bool makeFolder, std::string* folderOut) {
    std::string error;
    std::optional<std::string> folder =
        makeFolder ? DataFolder::prepare(dataDir, error) : DataFolder::resolve(dataDir, error);
    // A folder that cannot be resolved is an error only when the database is to live in it;
    // otherwise folder stays empty and just the settings lookup below is skipped.
    if (makeFolder && !folder) {
        say("{}", error);
        return std::nullopt;
    }
    if (folder) *folderOut = *folder;
    std::string path = settingsFile;
    if (path.empty() && folder) {
        // With an error_code, exists does not throw: a folder that cannot be looked into counts as
        // having no settings file.
        std::error_code ec;
        auto inFolder = std::filesystem::path(*folder) / DataFolder::kSettingsFile;
        if (std::filesystem::exists(inFolder, ec)) path = inFolder.string();
    }
    if (path.empty()) return Settings{};
    auto settings = Settings::load(path, error);
    if (!settings) say("{}", error);
    return settings;
}

// The values set here are also the defaults that --help prints for options with
// capture_default_str, which reads them while the options are being added.
struct ServeOptions {
    std::string listen = "127.0.0.1:8080";
    // Named in the message when listen does not parse, so that a bad CUBEHARBOR_LISTEN is not
    // blamed on the flag.
    std::string listenFrom = "--listen";
    std::string db;
    std::vector<std::string> corsOrigins;
    std::string corsFrom;  // empty: the settings' cors_origins
    std::string configDoc = ch::packagedResourceDir() + "/LocationData.json";
    HttpOptions http;
    // When empty, the settings' game_code is the only one accepted.
    std::vector<std::string> gameCodes;
    std::string settings;
    std::string dataDir;
};

// Every connection holds a file descriptor: raise the soft limit so that the connection
// limit, not the descriptor limit, is what refuses clients.
void raiseOpenFileLimit(unsigned connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // Room for the few refused at the limit, the database and the log.
    rlim_t wanted = static_cast<rlim_t>(connections) + 128;
    if (limit.rlim_cur >= wanted) return;
    // The soft limit can go no higher than the hard one. For 1000 connections wanted is 1128: a
    // hard limit of 4096 allows 1128, while one of 1024 gives 1024 and the warning below.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted) {
        say("warning: open-file limit {} is below --max-connections {}", limit.rlim_cur,
            connections);
    }
}

// Runs the server until SIGINT or SIGTERM and returns the exit status: 1 when the start fails, 0
// after a drained stop. The address, settings and configuration document are checked before the
// port is taken, and the port is taken before the database is opened, so a mistake in the options
// ends the start before either is touched.
int serve(const ServeOptions& options) {
    Listen listen;
    if (!parseListen(options.listen, &listen)) {
        say("{} expects HOST:PORT, got \"{}\"", options.listenFrom, options.listen);
        return 1;
    }
    std::string dataFolder;
    const auto settings =
        serverSettings(options.dataDir, options.settings, options.db.empty(), &dataFolder);
    if (!settings) return 1;
    ServerCoreConfig config;
    config.maxBodyBytes = kMaxBodyBytes;
    config.gameCodes = options.gameCodes;
    // Codes from --game-code replace the settings' code; they are not added to it.
    if (config.gameCodes.empty()) config.gameCodes.push_back(settings->game_code);
    for (const auto& code : config.gameCodes) {
        if (code.empty()) {
            say("--game-code: empty game code");
            return 1;
        }
    }
    const std::optional<std::string> document = readTextFile(options.configDoc);
    if (!document) {
        say("cannot read configuration document {}", options.configDoc);
        return 1;
    }
    config.configDocument = *document;
    // accept only checks the syntax; the text itself goes on unchanged to the database and the
    // core.
    if (!nlohmann::json::accept(config.configDocument)) {
        say("configuration document {} is not valid JSON", options.configDoc);
        return 1;
    }

    // The port first: a server refused its port must leave no database behind.
    std::string error;
    ListenSocket socket;
    if (!socket.open(listen.host, listen.port, &error)) {
        say("cannot listen on {}: {}", options.listen, error);
        return 1;
    }
    std::string dbPath;
    if (!databasePath(options.db, dataFolder, &dbPath)) return 1;
    // One database connection per polling thread at most: a request never waits for one.
    auto db = openServerDatabase(dbPath, true, static_cast<int>(options.http.threads), &error);
    if (!db) {
        say("{}", error);
        return 1;
    }
    // This write also shows at the start whether the database takes records, before a client's
    // request depends on it.
    if (!db->recordServedConfig(config.configDocument, utcNow(), &error)) {
        say("cannot write to database {}: {}", printableTarget(dbPath), error);
        return 1;
    }

    // A client that hangs up mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);
    // Signals are taken by sigwait below, not by whichever thread happens to run.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Done before service.start, because a new thread inherits the mask of the thread that creates
    // it. A thread without the mask could take the signal, whose default action ends the process
    // with no drain.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    raiseOpenFileLimit(options.http.maxConnections);

    // core is given a pointer to the database and service a pointer to core. Locals are destroyed
    // in reverse order, so this order of declaration keeps each one alive for its user.
    ServerCore core(std::move(config), db.get());
    HttpOptions http = options.http;
    http.maxBodyBytes = kMaxBodyBytes;
    // A given list replaces the settings' origins. corsFrom decides, not the list, so a variable
    // holding just "," leaves no origins and does not fall back to the settings.
    http.corsOrigins = options.corsFrom.empty() ? settings->cors_origins : options.corsOrigins;
    HttpService service(&core, http);
    // Read before the socket is moved into the service. With port 0 in --listen, this is the
    // number that was picked, for the line printed below.
    const int port = socket.port();
    if (!service.start(std::move(socket), &error)) {
        say("cannot listen on {}: {}", options.listen, error);
        return 1;
    }
    // A colon in the host marks an IPv6 address, which is put in brackets to set the port apart:
    // "::1" and 8080 print as [::1]:8080.
    bool ipv6 = listen.host.find(':') != std::string::npos;
    fmt::print("listening on {}{}{}:{}\n", ipv6 ? "[" : "", listen.host, ipv6 ? "]" : "", port);
    // stdout to a pipe or file is fully buffered, so without the flush a program waiting for this
    // line would not see it.
    std::fflush(stdout);

    int signal = 0;
    // The main thread waits here while the service runs. A blocked signal stays pending, so one
    // sent before this call is taken at once.
    sigwait(&stopSignals, &signal);
    // Requests under way are finished (within the request time-out), idle ones closed.
    service.drain();
    say("stopped");
    return 0;
}

struct ReportOptions {
    std::string db;
    std::string dataDir;
    std::string settings;
    std::string html;
    bool records = false;
};

// Written beside the target and renamed over it: a failed write leaves the old page.
bool writeFileWhole(const std::string& path, const std::string& text, std::string* error) {
    const std::string temporary = path + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // in the condition so that the file is closed even after a short write.
    ok = std::fclose(out) == 0 && ok;
    // rename replaces the target in one step, which works because the .part file lies in the same
    // folder and so on the same file system.
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    *error = std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
}

// Reads an existing database and makes none. It writes the page when --html names a file, and
// otherwise prints the text report; the result is the exit status, 0 or 1.
int report(const ReportOptions& options) {
    std::string error;
    if (!options.settings.empty() && !Settings::load(options.settings, error)) {
        say("{}", error);
        return 1;
    }
    std::string dbPath;
    if (!databasePath(options.db, options.dataDir, &dbPath)) return 1;
    std::error_code ec;
    // Checked before opening, so that a mistyped path gets a plain message. A PostgreSQL address
    // names no file to look for.
    if (!isPostgresTarget(dbPath) && !std::filesystem::is_regular_file(dbPath, ec)) {
        say("no database at {}", dbPath);
        return 1;
    }
    auto db = openServerDatabase(dbPath, false, 1, &error);
    if (!db) {
        say("{}", error);
        return 1;
    }
    if (!options.html.empty()) {
        auto page = buildReportPage(*db, printableTarget(dbPath), utcNow(), &error);
        if (!page) {
            say("cannot read {}: {}", printableTarget(dbPath), error);
            return 1;
        }
        if (!writeFileWhole(options.html, *page, &error)) {
            say("cannot write {}: {}", options.html, error);
            return 1;
        }
        return 0;
    }
    auto doc = buildReport(*db, options.records, &error);
    if (!doc) {
        say("cannot read {}: {}", printableTarget(dbPath), error);
        return 1;
    }
    fmt::print("{}", reportText(*doc));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Cube Harbor reference back end: login, configuration, event log, progress"};
    app.set_version_flag("--version", fmt::format("{} {}", kProgram, CH_VERSION),
                         "print the program's name and version, and exit");
    ServeOptions serveOptions;
    // The option pointers are kept because fromFlagOrEnv asks them, after parsing, whether the
    // flag was given. TakeLast lets a repeated --listen use its last value, where a repeat would
    // otherwise be an error.
    CLI::Option* listenFlag =
        app.add_option("--listen", serveOptions.listen,
                       "HOST:PORT to listen on; port 0 picks one (or CUBEHARBOR_LISTEN)")
            ->capture_default_str()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    CLI::Option* dbFlag =
        app.add_option("--db", serveOptions.db,
                       "database: a file (default: cubeharbor-server.db in the data folder), or "
                       "postgresql://USER@HOST:PORT/DATABASE shared by many servers (the password "
                       "from ~/.pgpass or PGPASSWORD); or CUBEHARBOR_DB");
    CLI::Option* corsFlag =
        app.add_option("--cors-origin", serveOptions.corsOrigins,
                       "web page origin allowed to read the answers, repeatable or comma "
                       "separated (or CUBEHARBOR_CORS_ORIGINS; default: the settings' "
                       "cors_origins)")
            ->delimiter(',');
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

    // The subcommand fills a struct of its own, so a --db written after report does not touch the
    // server's options.
    ReportOptions reportOptions;
    CLI::App* reportCommand =
        app.add_subcommand("report", "print the players, event counts and progress counts");
    CLI::Option* reportDbFlag = reportCommand->add_option(
        "--db", reportOptions.db, "database file or postgresql:// address (or CUBEHARBOR_DB)");
    reportCommand->add_option("--data-dir", reportOptions.dataDir, "data folder");
    reportCommand->add_option("--settings", reportOptions.settings,
                              "settings file (checked, not otherwise used)");
    // Kept so that --html can exclude it below: giving both is then a command-line error.
    CLI::Option* recordsFlag =
        reportCommand->add_flag("--records", reportOptions.records,
                                "also list every event and progress report with its fields");
    reportCommand
        ->add_option("--html", reportOptions.html,
                     "write a page instead: events over time and by code, players per day and "
                     "the latest configuration, with nothing to fetch")
        ->excludes(recordsFlag);

    app.footer(R"(Environment: CUBEHARBOR_LISTEN, CUBEHARBOR_DB and CUBEHARBOR_CORS_ORIGINS (comma
  separated) stand for --listen, --db and --cors-origin; a flag given wins.

Stopping: SIGTERM or SIGINT stops taking connections, answers the requests under way (within
  --request-timeout) and exits 0. server/cubeharbor-server.service is an example systemd unit.

Operations:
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

    // parse reports --help and --version by throwing CLI::Success, which derives from ParseError
    // and so has to be caught first. A mistake on the command line exits with 2, a failure while
    // running with 1.
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {  // --help, --version
        return app.exit(done);
    } catch (const CLI::ParseError& e) {
        say("{}", e.what());
        fmt::print(stderr, "Run with --help for more information.\n");
        return 2;
    }
    // True when report was on the command line; without a subcommand the program serves.
    if (*reportCommand) {
        reportOptions.db = fromFlagOrEnv(reportDbFlag, reportOptions.db, kEnvDb, "").value;
        return report(reportOptions);
    }
    // Without the flag, serveOptions.listen still holds its built-in default, so it is passed both
    // as the value and as the fallback.
    Source listen = fromFlagOrEnv(listenFlag, serveOptions.listen, kEnvListen, serveOptions.listen);
    serveOptions.listen = listen.value;
    serveOptions.listenFrom = listen.name;
    serveOptions.db = fromFlagOrEnv(dbFlag, serveOptions.db, kEnvDb, "").value;
    // fromFlagOrEnv handles a single text, so the list is settled here in the same order: the
    // flag, the variable, then the settings, which serve uses when corsFrom stays empty. The
    // option's delimiter splits the flag's commas, splitList the variable's.
    if (corsFlag->count() > 0) {
        serveOptions.corsFrom = "--cors-origin";
    } else if (const char* env = std::getenv(kEnvCorsOrigins); env && *env) {
        serveOptions.corsOrigins = splitList(env);
        serveOptions.corsFrom = kEnvCorsOrigins;
    }
    return serve(serveOptions);
}
