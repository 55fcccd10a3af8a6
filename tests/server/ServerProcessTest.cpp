// The real cubeharbor-server on a free port, spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include "server/Sqlite.h"
#include "tests/server/PostgresInstance.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

using Json = nlohmann::ordered_json;

const char* kForm = "application/x-www-form-urlencoded";

// Percent-encodes each byte that is not a letter, digit, '-', '_' or '.'. It works on bytes, so a
// UTF-8 character of three bytes becomes three escapes. The unsigned char matters: a negative
// value would be invalid for isalnum and would index outside hex.
std::string encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            // High half first, then the low half: '&' is 0x26 and becomes "%26".
            out += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The key is encoded here, so callers pass it raw. The device is named by idfa alone, and country
// is sent empty.
std::string loginPath(const std::string& key, const std::string& gameCode = "21007") {
    return "/api/client/user/getId?gameCode=" + gameCode +
           "&channel=GooglePlay&version=1.2.0&randomKey=" + encode(key) +
           "&idfa=aaa&packageName=com.plumtile.cubeharbor&country=";
}

// Unlike loginPath(), this puts its arguments in as they are, so a caller with special characters
// must encode them first. Callers add further fields by appending "&params1=..." to the result.
std::string logBody(const std::string& operateId, const std::string& userId = "100001") {
    return "gameCode=21007&userId=" + userId +
           "&version=1.2.0&channel=GooglePlay&operateId=" + operateId;
}

// resource7 stays last: the test of bad requests cuts the body off at that field to get one that
// is a single field short.
std::string progressBody(const std::string& userId = "100001") {
    return "gameCode=21007&userId=" + userId +
           "&gameVersion=1.2.0&channel=GooglePlay&resource1=120&resource2=9&resource3=0"
           "&resource4=5400&resource5=3&resource6=2100&resource7=4";
}

// Each test gets a fixture of its own, and with it a new folder and an empty SQLite file. Servers
// are locals of the test body, so they have stopped before dir removes the files they use.
class ServerProcessTest : public ::testing::Test {
  protected:
    // An SQLite file unless a test chose another database.
    std::string db() const { return target.empty() ? dir.file("server.db") : target; }

    // Every server gets a data folder of its own, so no settings of the machine leak in.
    std::vector<std::string> args(std::vector<std::string> extra = {}) const {
        // The extra arguments come last, after the database and data folder.
        std::vector<std::string> all = {"--db", db(), "--data-dir", dir.file("data")};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    // Starts a server and points client at it. The client is replaced on each successful start
    // because every server listens on a port of its own; after a failed start it keeps its earlier
    // value, which is null in a fresh fixture.
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}) {
        auto server = std::make_unique<ServerProcess>(args(std::move(extra)));
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(server->started()) << server->errText();
        if (server->started()) {
            client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
            client->set_read_timeout(10, 0);
        }
        return server;
    }

    // Returns the id given to the key, or -1 when there was no answer or the status was not 200.
    // Tests compare ids or check for a positive one, so a failed login shows up in them.
    int64_t login(const std::string& key) {
        auto res = client->Get(loginPath(key).c_str());
        if (!res || res->status != 200) return -1;
        auto reply = Json::parse(res->body);
        EXPECT_EQ(reply["code"], 0);
        EXPECT_EQ(reply["msg"], "ok");
        return reply["data"].get<int64_t>();
    }

    int post(const std::string& path, const std::string& body) {
        auto res = client->Post(path.c_str(), body, kForm);
        return res ? res->status : -1;
    }

    // Reads the database through a separate process, which tests do both while a server is running
    // and after it has gone. Output that is not JSON gives a discarded value instead of an
    // exception, so the checks that follow fail in the normal way.
    Json report() {
        auto result = runServerCommand({"report", "--db", db(), "--records"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return Json::parse(result.out, nullptr, false);
    }

    TempDir dir;
    std::string target;
    std::unique_ptr<httplib::Client> client;
};

// What is stored, on each kind of database: an SQLite file and a throw-away PostgreSQL.
class StoredRecordsTest : public ServerProcessTest,
                          public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        // For SQLite target stays empty, and db() falls back to a file in the test's folder.
        if (GetParam() != "postgresql") return;
        CH_REQUIRE_POSTGRES(postgres);
        std::string error;
        target = postgres->createDatabase(&error);
        ASSERT_FALSE(target.empty()) << error;
    }
};

// The parameter doubles as the name suffix, so a failure shows which database it happened on, as
// in ".../sqlite".
INSTANTIATE_TEST_SUITE_P(Databases, StoredRecordsTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(StoredRecordsTest, AKeyKeepsItsIdAcrossRestartsAndNewKeysGetNewOnes) {
    int64_t first = 0;
    int64_t second = 0;
    {
        // The end of this block destroys the server, which stops it and waits, so the next one
        // opens the same database with nothing but the stored data to go on.
        auto server = start();
        first = login("17000000001234");
        EXPECT_EQ(login("17000000001234"), first);
        second = login("17000000005678");
        EXPECT_GT(second, first);
    }
    auto server = start();
    EXPECT_EQ(login("17000000005678"), second);
    EXPECT_EQ(login("17000000001234"), first);
    // The new key comes after a restart, so its id can only be larger if numbering carries on from
    // what is stored.
    EXPECT_GT(login("17000000009999"), second);

    Json doc = report();
    ASSERT_EQ(doc["players"].size(), 3u);
    EXPECT_EQ(doc["players"][0]["id"], first);
    EXPECT_EQ(doc["players"][0]["randomKey"], "17000000001234");
    // Two logins before the restart and one after it; a repeated login adds a record to the player
    // instead of a new player.
    EXPECT_EQ(doc["players"][0]["logins"].size(), 3u);
}

TEST_P(StoredRecordsTest, LoginKeepsEveryQueryFieldInOrder) {
    auto server = start();
    // Written out instead of using login(), because this request carries gaid, androidId and a
    // country that loginPath() does not send.
    auto res = client->Get(
        "/api/client/user/getId?gameCode=21007&channel=GooglePlay&version=1.2.0"
        "&randomKey=17000000001234&gaid=38400000-8cf0-11bd-b23e-10b96e40000d"
        "&androidId=9774d56d682e549c&packageName=com.plumtile.cubeharbor&country=SG");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;

    // Copied into a value, since the report is a temporary that is gone at the end of the
    // statement.
    Json fields = report()["players"][0]["logins"][0]["fields"];
    // Comparing the dumps checks the order as well as the content: Json is the ordered kind, which
    // keeps keys as they were inserted, on both sides.
    EXPECT_EQ(fields.dump(),
              Json::parse(R"({"gameCode":"21007","channel":"GooglePlay","version":"1.2.0",
                  "randomKey":"17000000001234","gaid":"38400000-8cf0-11bd-b23e-10b96e40000d",
                  "androidId":"9774d56d682e549c","packageName":"com.plumtile.cubeharbor",
                  "country":"SG"})")
                  .dump());
}

// The odd spacing, the line break and the non-ASCII text would not all survive parsing and writing
// the JSON again, so equality shows that the bytes were passed through.
TEST_F(ServerProcessTest, ConfigIsTheDocumentVerbatim) {
    const std::string doc =
        "{ \"code\" : 0,\n  \"msg\":\"测试\",\"data\":{\"apple_pie\":\"pie\"} }\n";
    writeFile(dir.file("doc.json"), doc);
    auto server = start({"--config-doc", dir.file("doc.json")});
    auto res = client->Get("/api/client/config?gameCode=21007&channel=GooglePlay&version=1.2.0");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, doc);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
}

TEST_F(ServerProcessTest, DefaultConfigIsThePackagedDocument) {
    const std::string packaged = readFile(CH_SOURCE_DIR "/resources/LocationData.json");
    // readFile() gives an empty text for a file it cannot open, so a wrong path is caught here and
    // not as a puzzling difference in the body.
    ASSERT_FALSE(packaged.empty());
    auto server = start();
    auto res = client->Get("/api/client/config?gameCode=21007&channel=GooglePlay&version=1.2.0");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, packaged);
}

// Four events and three progress records go in, some with an empty userId, which is accepted and
// counted under the key "". Code 10000 is there to tell the two sort orders apart: as text it
// would come before 1001 and 9002, by value it comes last.
TEST_P(StoredRecordsTest, EventsAndProgressKeepTheirFieldsInOrder) {
    auto server = start();
    EXPECT_EQ(post("/api/client/log", logBody("9002") + "&params1=21&params2=x&params3=y"), 200);
    EXPECT_EQ(post("/api/client/log", logBody("10000")), 200);
    EXPECT_EQ(post("/api/client/log", logBody("1001", "")), 200);  // before registration
    EXPECT_EQ(post("/api/client/log", logBody("1001")), 200);
    EXPECT_EQ(post("/api/client/game_progress", progressBody()), 200);
    EXPECT_EQ(post("/api/client/game_progress", progressBody("")), 200);
    EXPECT_EQ(post("/api/client/game_progress", progressBody()), 200);

    Json doc = report();
    EXPECT_EQ(doc["eventCount"], 4);
    // Ordered by the code's value, not as text.
    EXPECT_EQ(doc["eventsByOperateId"].dump(), R"({"1001":2,"9002":1,"10000":1})");
    EXPECT_EQ(doc["progressCount"], 3);
    EXPECT_EQ(doc["progressByUser"].dump(), R"({"":1,"100001":2})");

    ASSERT_EQ(doc["events"].size(), 4u);
    EXPECT_EQ(doc["events"][0]["fields"].dump(),
              R"({"gameCode":"21007","userId":"100001","version":"1.2.0",)"
              R"("channel":"GooglePlay","operateId":"9002","params1":"21","params2":"x",)"
              R"("params3":"y"})");
    // The third event sent is the one without a user; its empty field must be kept, not dropped.
    EXPECT_EQ(doc["events"][2]["fields"]["userId"], "");
    ASSERT_EQ(doc["progress"].size(), 3u);
    // Only the names are gathered, in the order the report gives them, to compare with the order
    // in progressBody().
    std::vector<std::string> names;
    for (const auto& [name, value] : doc["progress"][0]["fields"].items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"gameCode", "userId", "gameVersion", "channel",
                                               "resource1", "resource2", "resource3", "resource4",
                                               "resource5", "resource6", "resource7"}));
    EXPECT_EQ(doc["progress"][0]["fields"]["resource4"], "5400");
}

// Each request breaks one rule and must be answered with its own reason. Leaving userId out is an
// error, whereas an empty userId is accepted elsewhere in these tests, so the two must not be
// treated alike.
TEST_P(StoredRecordsTest, BadRequestsGetAReasonAndStoreNothing) {
    auto server = start();
    struct Case {
        const char* what;
        std::string path;
        std::string body;  // empty: a GET
        int status;
        std::string reason;
    };
    // Cutting this at "&resource7" leaves the other ten fields in place, so the missing one is the
    // only thing wrong.
    const std::string full = progressBody();
    const Case cases[] = {
        {"login, unknown game", loginPath("17000000001234", "99999"), "", 400,
         "unknown game code \"99999\""},
        {"login, no key", "/api/client/user/getId?gameCode=21007&channel=c&version=1", "", 400,
         "missing field \"randomKey\""},
        {"login, no device id",
         "/api/client/user/getId?gameCode=21007&channel=c&version=1&randomKey=1"
         "&gaid=g&packageName=p&country=",
         "", 400, "missing field \"androidId\" (or \"idfa\")"},
        {"login, empty key",
         "/api/client/user/getId?gameCode=21007&channel=c&version=1&randomKey="
         "&idfa=a&packageName=p&country=",
         "", 400, "field \"randomKey\" is empty"},
        {"config, unknown game", "/api/client/config?gameCode=2100&channel=c&version=1", "", 400,
         "unknown game code \"2100\""},
        {"config, no game", "/api/client/config?channel=c&version=1", "", 400,
         "missing field \"gameCode\""},
        {"log, unknown game", "/api/client/log",
         "gameCode=1&userId=&version=1&channel=c&operateId=1001", 400, "unknown game code \"1\""},
        {"log, no user", "/api/client/log", "gameCode=21007&version=1&channel=c&operateId=1001",
         400, "missing field \"userId\""},
        {"log, bad code", "/api/client/log", logBody("10x1"), 400,
         "field \"operateId\" is not a decimal event code"},
        {"progress, short", "/api/client/game_progress", full.substr(0, full.find("&resource7")),
         400, "missing field \"resource7\""},
    };
    for (const auto& c : cases) {
        auto res = c.body.empty() ? client->Get(c.path.c_str())
                                  : client->Post(c.path.c_str(), c.body, kForm);
        // Stops the test on a lost connection, since the lines below read through res.
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        Json reply = Json::parse(res->body, nullptr, false);
        // The JSON reply repeats the HTTP status as its code, where a successful login has 0.
        EXPECT_EQ(reply["code"], c.status) << c.what;
        EXPECT_EQ(reply["msg"], c.reason) << c.what;
    }
    // No valid request was sent, so one report at the end is enough to show that none of the
    // refused ones left a record.
    Json doc = report();
    EXPECT_EQ(doc["players"].size(), 0u);
    EXPECT_EQ(doc["eventCount"], 0);
    EXPECT_EQ(doc["progressCount"], 0);
}

TEST_P(StoredRecordsTest, OversizedBodyIsRefusedAndTheServerCarriesOn) {
    auto server = start();
    // The filler alone is 71680 bytes, more than the 65536 bytes that are accepted below.
    std::string body = logBody("1001") + "&params1=" + std::string(70 * 1024, 'a');
    auto res = client->Post("/api/client/log", body, kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    // Just under the limit is still taken.
    std::string fits = logBody("1001") + "&params1=";
    // The padding counts the fields already in the text, so the whole body comes to exactly 65536
    // bytes.
    fits += std::string(64 * 1024 - fits.size(), 'b');
    EXPECT_EQ(post("/api/client/log", fits), 200);
    // One event, the second: the refused body left nothing behind.
    EXPECT_EQ(report()["eventCount"], 1);
}

// The quote in the key would end a text literal if the value were pasted into a statement. The
// value is sent as a key, a user id and an event field, so each of these ways into the database is
// tried.
TEST_P(StoredRecordsTest, SqlLookingValuesAreStoredAsText) {
    const std::string evil = "x'); DROP TABLE players;--";
    auto server = start();
    int64_t id = login(evil);
    ASSERT_GT(id, 0);
    // logBody() does not encode, so it is done here; login() does it for its key.
    EXPECT_EQ(post("/api/client/log", logBody("1001", encode(evil)) + "&params1=" + encode(evil)),
              200);
    // Getting the same id again shows that the lookup also matches the key as plain text and that
    // the players table is still there.
    EXPECT_EQ(login(evil), id);

    Json doc = report();
    ASSERT_EQ(doc["players"].size(), 1u);
    EXPECT_EQ(doc["players"][0]["randomKey"], evil);
    EXPECT_EQ(doc["events"][0]["fields"]["params1"], evil);
    // No progress was sent, so an entry here could only come from the odd user id leaking in.
    EXPECT_EQ(doc["progressByUser"].size(), 0u);
    EXPECT_EQ(doc["eventsByOperateId"]["1001"], 1);
}

// An answer means stored: a server killed without warning keeps every write it answered.
TEST_P(StoredRecordsTest, AnsweredWritesSurviveAKill) {
    auto server = start();
    std::vector<std::thread> clients;
    std::atomic<int> answered = 0;
    for (int c = 0; c < 4; ++c) {
        // The port is copied into the lambda while answered is shared by reference; both test and
        // counter outlive the threads, which are joined below.
        clients.emplace_back([&, port = server->port()] {
            // A client for each thread lets the four send at the same time, so writes are stored
            // under contention.
            httplib::Client http("127.0.0.1", port);
            for (int i = 0; i < 100; ++i) {
                auto res = http.Post("/api/client/log", logBody("1001"), kForm);
                // Only a 200 counts as a promise that the event is stored.
                if (res && res->status == 200) ++answered;
            }
        });
    }
    for (auto& t : clients) t.join();
    // Sent after the threads are done and directly before the kill, so this write has the least
    // time to reach the database after its answer.
    EXPECT_EQ(post("/api/client/game_progress", progressBody()), 200);
    // Returns only once the process has been reaped, so the report below sees just what was stored
    // by then.
    server->kill();
    Json doc = report();
    // Four threads with 100 requests each. Without this check a run in which requests failed could
    // still match the count of stored events.
    EXPECT_EQ(answered, 400);
    EXPECT_EQ(doc["eventCount"], answered.load());
    EXPECT_EQ(doc["progressCount"], 1);
}

// Each event is a request of its own and may go on a connection of its own. The report
// lists them in the order they began to arrive: one whose body was slow to come is still
// listed before a later one that was answered first, and one connection's requests are in
// the order sent.
TEST_P(StoredRecordsTest, EventsAreReportedInTheOrderTheyBeganToArrive) {
    auto server = start();
    const std::string first = postRequest("/api/client/log", logBody("9002"));
    int slow = connectTo(server->port());
    int quick = connectTo(server->port());
    // Holds back the last ten bytes, so the server has the start of this request but cannot answer
    // it yet.
    ASSERT_TRUE(sendAll(slow, first.substr(0, first.size() - 10)));
    // Gives the server time to notice the first part; without the pause the two connections could
    // be seen in either order.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(sendAll(quick, postRequest("/api/client/log", logBody("9003"))));
    // The second request is answered in full before the first is completed, so ordering by time of
    // completion would list 9003 ahead of 9002.
    ASSERT_EQ(readAnswer(quick), 200);
    ASSERT_TRUE(sendAll(slow, first.substr(first.size() - 10)));
    ASSERT_EQ(readAnswer(slow), 200);
    for (const char* code : {"1001", "1002", "1003"}) {
        ASSERT_TRUE(sendAll(quick, postRequest("/api/client/log", logBody(code))));
        // Each answer is read before the next request goes out, so these three follow one another
        // on a single connection.
        ASSERT_EQ(readAnswer(quick), 200);
    }
    close(slow);
    close(quick);

    std::vector<std::string> codes;
    // Kept in a variable because a loop directly over report()["events"] would walk a temporary
    // that is already destroyed.
    const Json doc = report();
    for (const auto& event : doc["events"]) codes.push_back(event["fields"]["operateId"]);
    EXPECT_EQ(codes, (std::vector<std::string>{"9002", "9003", "1001", "1002", "1003"}));
}

// A database made by the first server (before the order of arrival was kept) is brought up
// to date by the first start, with what it held kept and listed first.
TEST_P(StoredRecordsTest, ADatabaseOfTheFirstSchemaIsBroughtUpToDate) {
    // One schema file for each kind of database, chosen by the parameter: "sqlite" reads
    // schema1-sqlite.sql.
    const std::string schema =
        readFile(CH_SOURCE_DIR "/tests/server/fixtures/schema1-" + GetParam() + ".sql");
    ASSERT_FALSE(schema.empty());
    if (GetParam() == "sqlite") {
        std::string error;
        auto old = SqliteDatabase::open(db(), true, &error);
        ASSERT_TRUE(old) << error;
        ASSERT_TRUE(old->exec(schema.c_str())) << old->lastError();
    } else {
        // A failed connection needs no check of its own: PQexec then gives no result, and its
        // status reads as a fatal error below.
        PGconn* conn = PQconnectdb(db().c_str());
        PGresult* made = PQexec(conn, schema.c_str());
        // EXPECT, so that the result and the connection are still released when the schema fails
        // to load.
        EXPECT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQerrorMessage(conn);
        PQclear(made);
        PQfinish(conn);
    }
    // Before any server has started, the report reads it too.
    EXPECT_EQ(report()["eventCount"], 1);
    auto server = start();
    EXPECT_EQ(post("/api/client/log", logBody("9002")), 200);
    EXPECT_EQ(login("17000000001234"), 100001);
    std::vector<std::string> codes;
    const Json doc = report();
    for (const auto& event : doc["events"]) codes.push_back(event["fields"]["operateId"]);
    // The event from the file comes first and the one just posted second, so old records must sort
    // ahead of new ones.
    EXPECT_EQ(codes, (std::vector<std::string>{"1001", "9002"}));
    // PostgreSQL sends notices for such things as creating a table that exists, and libpq prints
    // them to stderr by default; an ordinary start must not fill the log with them.
    EXPECT_EQ(server->errText().find("NOTICE"), std::string::npos) << server->errText();
}

TEST_P(StoredRecordsTest, EncodedValuesAreDecoded) {
    auto server = start();
    // In a form '+' stands for a space and "%26" for an ampersand that belongs to the value.
    // Splitting the fields after decoding would cut params1 short at "a b".
    EXPECT_EQ(
        post("/api/client/log", logBody("9002") + "&params1=a+b%26c&params2=" + encode("阶段奖励")),
        200);
    Json fields = report()["events"][0]["fields"];
    EXPECT_EQ(fields["params1"], "a b&c");
    EXPECT_EQ(fields["params2"], "阶段奖励");
}

TEST_F(ServerProcessTest, DelayedAnswersStillArrive) {
    auto server = start({"--delay-ms", "300"});
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(login("17000000001234"), 100001);
    // The clock starts after the server is up, so only the login is timed. There is no upper
    // bound, which would make the test depend on the machine's load.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
    // A delayed server still stops at once.
    EXPECT_EQ(server->stop(), 0);
}

TEST_F(ServerProcessTest, GameCodesComeFromSettingsOrTheCommandLine) {
    // Goes through the fixture's client, so it asks whichever server was started last.
    auto status = [&](const std::string& code) {
        auto res =
            client->Get(("/api/client/config?gameCode=" + code + "&channel=c&version=1").c_str());
        return res ? res->status : -1;
    };
    writeFile(dir.file("settings.json"), R"({"game_code":"30001","channel":"GooglePlay"})");
    {
        auto server = start({"--settings", dir.file("settings.json")});
        EXPECT_EQ(status("30001"), 200);
        // 21007 is accepted when no code is configured, so its refusal here shows that the
        // settings replace the default.
        EXPECT_EQ(status("21007"), 400);
    }
    // The option can be given more than once and each value can be a list, so all three codes have
    // to be gathered.
    auto server = start({"--game-code", "21007,40001", "--game-code", "50001"});
    for (const char* code : {"21007", "40001", "50001"}) EXPECT_EQ(status(code), 200) << code;
    // The second server was started without the settings file, so the code from the first must not
    // have been remembered.
    EXPECT_EQ(status("30001"), 400);
}

// The database, the listen address and the pages' origins may come from the environment (a
// service unit, a container); a flag given as well wins.
TEST_F(ServerProcessTest, SettingsComeFromTheEnvironmentAndFlagsWin) {
    const EnvChanges env = {{"CUBEHARBOR_DB", dir.file("env.db")},
                            {"CUBEHARBOR_LISTEN", "127.0.0.1:0"},
                            {"CUBEHARBOR_CORS_ORIGINS", "https://a.example, http://b.example"}};
    // True only if the answer names this very origin; a general "*" would not count.
    auto allowed = [](int port, const std::string& origin) {
        httplib::Client http("127.0.0.1", port);
        auto res = http.Get("/api/client/config?gameCode=21007&channel=c&version=1",
                            httplib::Headers{{"Origin", origin}});
        return res && res->get_header_value("Access-Control-Allow-Origin") == origin;
    };
    // Gives -1 when the report fails, which cannot be mistaken for a count. The cast gives both
    // returns the same type, as the lambda's deduced result needs.
    auto events = [&](const std::string& db, const EnvChanges& env = {}) {
        auto result = runServerCommand({"report", "--db", db}, env);
        if (result.exitCode != 0) return int64_t(-1);
        return Json::parse(result.out)["eventCount"].get<int64_t>();
    };
    {
        // The last argument keeps --listen off the command line, so the address has to come from
        // CUBEHARBOR_LISTEN.
        ServerProcess server({"--data-dir", dir.file("data")}, env, false);
        ASSERT_TRUE(server.started()) << server.errText();
        httplib::Client http("127.0.0.1", server.port());
        EXPECT_EQ(http.Post("/api/client/log", logBody("1001"), kForm)->status, 200);
        EXPECT_TRUE(allowed(server.port(), "http://b.example"));
        EXPECT_TRUE(allowed(server.port(), "https://a.example"));
        EXPECT_FALSE(allowed(server.port(), "http://c.example"));
    }
    EXPECT_EQ(events(dir.file("env.db")), 1);
    // The report reads the same variable.
    auto fromEnv = runServerCommand({"report"}, env);
    ASSERT_EQ(fromEnv.exitCode, 0) << fromEnv.err;
    EXPECT_EQ(Json::parse(fromEnv.out)["eventCount"], 1);

    {
        // Same environment, but now with flags for the database and the origin, and with the
        // --listen that ServerProcess adds by default.
        ServerProcess server({"--db", dir.file("flag.db"), "--data-dir", dir.file("data"),
                              "--cors-origin", "http://c.example"},
                             env);
        ASSERT_TRUE(server.started()) << server.errText();
        httplib::Client http("127.0.0.1", server.port());
        EXPECT_EQ(http.Post("/api/client/log", logBody("1001"), kForm)->status, 200);
        EXPECT_TRUE(allowed(server.port(), "http://c.example"));
        // An origin given as a flag replaces the list from the environment and does not add to it.
        EXPECT_FALSE(allowed(server.port(), "http://b.example"));
    }
    EXPECT_EQ(events(dir.file("flag.db")), 1);
    // Still the one event from the first server, so the second wrote to its own file alone.
    EXPECT_EQ(events(dir.file("env.db")), 1);

    // A bad value says where it came from.
    ServerProcess bad({"--data-dir", dir.file("data")}, {{"CUBEHARBOR_LISTEN", "8080"}}, false);
    EXPECT_FALSE(bad.started());
    // The child has exited but was not yet waited for, so stop() can still collect its exit code.
    EXPECT_EQ(bad.stop(), 1);
    EXPECT_NE(bad.errText().find("cubeharbor-server: CUBEHARBOR_LISTEN expects HOST:PORT, got "
                                 "\"8080\""),
              std::string::npos)
        << bad.errText();
}

// A service account may have no home: with its own database the server needs no data folder,
// and makes none.
TEST_F(ServerProcessTest, NeedsNoHomeFolderWhenGivenADatabase) {
    {
        // nullopt removes the variables from the child's environment, whatever the machine running
        // the test has set.
        ServerProcess server({"--db", db()},
                             {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}});
        ASSERT_TRUE(server.started()) << server.errText();
        httplib::Client http("127.0.0.1", server.port());
        EXPECT_EQ(http.Post("/api/client/log", logBody("1001"), kForm)->status, 200);
    }
    EXPECT_EQ(report()["eventCount"], 1);
    {
        // HOME now names a folder that does not exist. If the server made a data folder although
        // it has a database, the check below would find it.
        ServerProcess server({"--db", db()},
                             {{"HOME", dir.file("home")}, {"XDG_DATA_HOME", std::nullopt}});
        ASSERT_TRUE(server.started()) << server.errText();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("home")));
    // Without a database of its own it still needs one, and says so.
    ServerProcess homeless({}, {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}});
    // The listen address is passed by default, so the data folder is the only thing lacking.
    EXPECT_FALSE(homeless.started());
    EXPECT_EQ(homeless.stop(), 1);
    EXPECT_NE(homeless.errText().find("cubeharbor-server: no data folder"), std::string::npos)
        << homeless.errText();
}

// Like its neighbours: --version prints the name and version, a bad option exits 2, and every
// message names the program.
TEST_F(ServerProcessTest, CommandLineBehavesLikeTheOtherPrograms) {
    auto version = runServerCommand({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // regex_match has to cover the whole output, so extra text or a missing line break fails as
    // well.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("cubeharbor-server \\d+\\.\\d+\\.\\d+\n")))
        << version.out;
    // Covers an unknown option, known options with a bad value, an option that the report does not
    // know and an unknown command.
    const std::vector<std::vector<std::string>> bad = {{"--no-such-option"},
                                                       {"--threads", "0"},
                                                       {"--max-connections", "many"},
                                                       {"report", "--no-such-option"},
                                                       {"no-such-command"}};
    for (const auto& args : bad) {
        auto result = runServerCommand(args);
        EXPECT_EQ(result.exitCode, 2) << args[0];
        // rfind with position 0 only looks at the start, so the message must begin with the
        // program's name.
        EXPECT_EQ(result.err.rfind("cubeharbor-server: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    }
    auto missing = runServerCommand({"report", "--db", dir.file("none.db")});
    // A well-formed command that cannot be carried out ends with 1, unlike the 2 for a wrong
    // command line above.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.rfind("cubeharbor-server: no database at", 0), 0u) << missing.err;
}

TEST_F(ServerProcessTest, BadStartInputIsAClearError) {
    // Three broken inputs: JSON that ends too early, a setting whose name lacks the underscore,
    // and a number where a text is expected.
    writeFile(dir.file("broken.json"), "{\"code\":0,");
    writeFile(dir.file("odd-settings.json"), R"({"gamecode":"21007"})");
    writeFile(dir.file("typed-settings.json"), R"({"game_code":21007})");
    struct Case {
        std::vector<std::string> extra;
        std::string message;
    };
    const Case cases[] = {
        {{"--config-doc", dir.file("missing.json")}, "cannot read configuration document"},
        {{"--config-doc", dir.file("broken.json")}, "is not valid JSON"},
        {{"--settings", dir.file("odd-settings.json")}, "unknown setting \"gamecode\""},
        {{"--settings", dir.file("typed-settings.json")}, "setting \"game_code\" must be a text"},
        {{"--settings", dir.file("missing.json")}, "cannot be read"},
        {{"--listen", "127.0.0.1"}, "--listen expects HOST:PORT"},
    };
    for (const auto& c : cases) {
        // Built directly, since start() expects success. ServerProcess puts a valid --listen in
        // front, so in the last case the option appears twice and the bad second value must still
        // be reported.
        ServerProcess server(args(c.extra));
        EXPECT_FALSE(server.started()) << c.message;
        EXPECT_EQ(server.stop(), 1) << c.message;
        EXPECT_NE(server.errText().find(c.message), std::string::npos) << server.errText();
    }
}

TEST_F(ServerProcessTest, StopsCleanlyAndLogsRequestsWithoutTheirQuery) {
    auto server = start();
    login("17000000001234");
    EXPECT_EQ(post("/api/client/log", logBody("1001")), 200);
    // Stopping first means that the log is complete when it is read, the closing message included.
    EXPECT_EQ(server->stop(), 0);
    std::string log = server->errText();
    // Common log format: peer, time, request line without the query, status, body bytes.
    const std::regex line(R"(127\.0\.0\.1 - - \[\d\d/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d \+0000\] )"
                          R"("(GET|POST) ([^ ?"]+) HTTP/1\.1" (\d{3}) (\d+)\n)");
    std::vector<std::string> requests;
    // The groups are method, path and status. The path may not contain '?', so a line logged with
    // its query would not match and would be missing from the list.
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        requests.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /api/client/user/getId 200",
                                                  "POST /api/client/log 200"}))
        << log;
    // The key was sent only in the login's query, so finding it anywhere in the log means that a
    // query was written out.
    EXPECT_EQ(log.find("17000000001234"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
}

// A stop that arrives the moment the server says it listens (before its listener runs) must
// still end it.
TEST_F(ServerProcessTest, StopsEvenRightAfterItSaysItListens) {
    // The window is short, so it is tried 25 times. The constructor returns as soon as it has read
    // the line, and no request is sent in between. A server that missed the signal would be killed
    // after ten seconds and give -1 instead of 0.
    for (int i = 0; i < 25; ++i) {
        auto server = start();
        EXPECT_EQ(server->stop(), 0) << "round " << i;
    }
}

TEST_F(ServerProcessTest, ReportNeedsAnExistingDatabase) {
    auto result = runServerCommand({"report", "--db", dir.file("none.db")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no database at"), std::string::npos) << result.err;
    // Opening an SQLite file can create it, so the refusal must leave no empty database behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.db")));

    // Without records the report is the summary alone.
    { auto server = start(); }
    // Called without --records, unlike report(), on the database that the short-lived server above
    // has just made.
    auto summary = runServerCommand({"report", "--db", db()});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    Json doc = Json::parse(summary.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    // The separate lists "events" and "progress" must be absent, and the ordered Json lets the
    // comparison check the order of the keys too.
    EXPECT_EQ(keys, (std::vector<std::string>{"players", "eventCount", "eventsByOperateId",
                                              "progressCount", "progressByUser", "payoutCount"}));
}

}  // namespace
}  // namespace ch::server::testing
