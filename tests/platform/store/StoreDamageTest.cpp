// What the SQLite store calls damage and what it does not: a store of ours with a changed
// schema is damaged (moved aside, never refused as another program's), while a full disk or
// a file-size limit is reported as such and leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sqlite3.h>

#include "TempDir.h"
#include "engine/Log.h"
#include "platform/store/SqliteStore.h"

namespace {

using ch::SqliteStore;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process with its file size limited to limitBytes; body returns 0 when
// all is well, else the number of the check that failed. The child's wait status comes back.
int inChildWithFileLimit(rlim_t limitBytes, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        ch::Log::setSink([](std::string_view) {});
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limitBytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "check " + std::to_string(WEXITSTATUS(status)) + " failed";
}

constexpr const char* kLegacyStore =
    "PRAGMA journal_mode=WAL; CREATE TABLE slots(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT "
    "NULL, ival INTEGER, fval REAL, sval TEXT); INSERT INTO slots VALUES('gold', 'int', 150, "
    "NULL, NULL);";

// One byte of the table's schema text changed in the file: a column name, a type, the
// table's name, a keyword. Whether SQLite still reads the schema or not, the store is ours
// and damaged; stores from before the header stamp (made here as the game made them) too.
TEST(SqliteStoreDamage, OneChangedSchemaByteMakesOurStoreDamagedNotForeign) {
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } changes[] = {
        {"column name", "kind TEXT", "kine TEXT"},
        {"column type", "ival INTEGER", "ival INTEGEQ"},
        {"table name", "TABLE slots(", "TABLE slotz("},
        {"keyword", "PRIMARY KEY", "PRIMARX KEY"},
    };
    for (const bool legacy : {false, true}) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.name) +
                         (legacy ? " (store made before the stamp)" : ""));
            TempDir dir;
            const std::string path = dir.file("store.sqlite");
            if (legacy) {
                runSql(path, kLegacyStore);
            } else {
                std::string error;
                auto s = SqliteStore::open(path, error);
                ASSERT_TRUE(s) << error;
                s->setInt("gold", 150);
            }
            ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
            std::string bytes = readAll(path);
            const size_t at = bytes.find(change.from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, std::string_view(change.from).size(), change.to);
            writeAll(path, bytes);

            std::string error;
            EXPECT_FALSE(SqliteStore::open(path, error));
            EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
            EXPECT_EQ(readAll(path), bytes);

            ch::LogCapture log;
            std::string aside;
            auto fresh = SqliteStore::open(path, error, SqliteStore::OnDamage::MoveAside, &aside);
            ASSERT_TRUE(fresh) << error;
            EXPECT_EQ(readAll(aside), bytes);
            EXPECT_TRUE(log.contains("moved aside to " + aside));
            EXPECT_TRUE(fresh->slots().empty());
        }
    }
}

// The table and its key index disagree (a key changed in the table's page only): reads by
// key and the listing would differ, so the store is damaged.
TEST(SqliteStoreDamage, AKeyIndexThatDisagreesWithTheTableIsDamage) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite");
    {
        std::string error;
        auto s = SqliteStore::open(path, error);
        ASSERT_TRUE(s) << error;
        s->setInt("gold", 150);
    }
    std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 3u * 4096);  // the schema, the table, the key index
    const size_t at = bytes.find("gold", 4096);
    ASSERT_LT(at, 2u * 4096);
    bytes[at + 3] = 'f';
    writeAll(path, bytes);
    std::string error;
    EXPECT_FALSE(SqliteStore::open(path, error));
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
    EXPECT_EQ(readAll(path), bytes);
    std::string aside;
    auto fresh = SqliteStore::open(path, error, SqliteStore::OnDamage::MoveAside, &aside);
    ASSERT_TRUE(fresh) << error;
    EXPECT_EQ(readAll(aside), bytes);
}

// The disk fills before a new store is whole (a file-size limit stands in for the full
// disk): the open says so, and neither a half-made store nor a "damaged" copy is left.
// An existing store on that disk is left as it was.
TEST(SqliteStoreDamage, AFullDiskIsNotDamageAndNothingHalfMadeIsKept) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing store" : "new store");
        TempDir dir;
        const std::string path = dir.file("store.sqlite");
        if (existing) runSql(path, kLegacyStore);
        const std::vector<std::string> before = filesIn(dir.path);
        const std::string bytes = existing ? readAll(path) : "";
        const int status = inChildWithFileLimit(16 * 1024, [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            for (auto onDamage :
                 {SqliteStore::OnDamage::Refuse, SqliteStore::OnDamage::MoveAside}) {
                std::string error;
                if (SqliteStore::open(path, error, onDamage)) return 10;
                if (error.find("the disk is full") == std::string::npos) return 11;
                if (error.find("damaged") != std::string::npos) return 12;
            }
            return 0;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
        if (existing) {
            EXPECT_EQ(readAll(path), bytes);
            for (const std::string& name : filesIn(dir.path))
                EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
        } else {
            EXPECT_EQ(filesIn(dir.path), before);
        }
    }
}

// A file-size limit must not end the game: the write fails and is reported like a full
// disk, and the values are kept for a later save.
TEST(SqliteStoreDamage, AFileSizeLimitFailsTheSaveInsteadOfKillingTheGame) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite");
    const int status = inChildWithFileLimit(RLIM_INFINITY, [&] {
        std::signal(SIGXFSZ, SIG_DFL);
        std::string error;
        auto s = SqliteStore::open(path, error);
        if (!s) return 10;
        s->setInt("gold", 150);
        s->commit();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = std::filesystem::file_size(path + "-wal") + 512;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        s->setString("location_listStringArray0", std::string(64 * 1024, 'a'));
        s->commit();
        if (!s->unsaved()) return 12;
        if (s->lastError().find("the disk is full") == std::string::npos) return 13;
        if (s->getString("location_listStringArray0").size() != 64 * 1024) return 14;
        return 0;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

// Another program (or a damaged file) can leave integers that do not fit the 32-bit slot:
// they read as the nearest that fits, the same through every read, never as their low bits.
TEST(SqliteStoreDamage, IntegersBeyond32BitsReadAsTheNearestThatFits) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite");
    {
        std::string error;
        ASSERT_TRUE(SqliteStore::open(path, error)) << error;
    }
    runSql(path,
           "INSERT INTO slots VALUES('gold', 'int', 4294967301, NULL, NULL);"
           "INSERT INTO slots VALUES('debt', 'int', -9999999999, NULL, NULL);"
           "INSERT INTO slots VALUES('frag', 'int', 2147483647, NULL, NULL);");
    std::string error;
    auto s = SqliteStore::open(path, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->getInt("gold"), INT32_MAX);
    EXPECT_EQ(s->getInt("debt"), INT32_MIN);
    EXPECT_EQ(s->getInt("frag"), INT32_MAX);
    for (const ch::Slot& slot : s->slots()) EXPECT_EQ(slot.i, s->getInt(slot.key)) << slot.key;
}

// Rows whose kind is no kind of ours ("Int", "integer", "", "int" and a NUL and more, a
// blob) or whose key is a blob are not slots, for every read alike: the count agrees with
// the listing.
TEST(SqliteStoreDamage, RowsOfAnUnknownKindAreNoSlotsForEveryRead) {
    TempDir dir;
    const std::string path = dir.file("store.sqlite");
    {
        std::string error;
        auto s = SqliteStore::open(path, error);
        ASSERT_TRUE(s) << error;
        s->setInt("gold", 150);
    }
    runSql(path,
           "INSERT INTO slots VALUES('shouty', 'Int', 1, NULL, NULL);"
           "INSERT INTO slots VALUES('long', 'integer', 2, NULL, NULL);"
           "INSERT INTO slots VALUES('none', '', NULL, NULL, 'x');"
           "INSERT INTO slots VALUES('nul', CAST(X'696E740078' AS TEXT), 3, NULL, NULL);"
           "INSERT INTO slots VALUES('blobkind', X'737472696E67', NULL, NULL, 'x');"
           "INSERT INTO slots VALUES(X'676F6C64', 'int', 9, NULL, NULL);");
    std::string error;
    auto s = SqliteStore::open(path, error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->slots().size(), 1u);
    EXPECT_EQ(s->slotCount(), 1u);
    EXPECT_EQ(s->getInt("gold"), 150);  // not the blob key of the same bytes
    for (const char* key : {"shouty", "long", "none", "nul", "blobkind"}) {
        EXPECT_FALSE(s->hasKey(key)) << key;
        EXPECT_FALSE(s->kindOf(key)) << key;
    }
}

}  // namespace
