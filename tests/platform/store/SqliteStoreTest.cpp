// The SQLite store's own promises: what a commit keeps, what it drops, and which files it
// refuses to open.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "TempDir.h"
#include "engine/Log.h"
#include "platform/store/SqliteStore.h"

namespace {

// Writes slots through ch::SqliteStore in a temporary directory, then checks them through a
// reopened store, a second connection or the raw bytes of the file. The first write opens a
// transaction that lasts until commit, rollback or destruction. When a commit cannot reach the
// file, the store holds the values in memory, answers reads from them and saves them at a later
// attempt or flush. The remaining tests give open() files that are damaged or belong to another
// program and check what it does to them.
std::unique_ptr<ch::SqliteStore> openOk(const std::string& path) {
    std::string error;
    auto s = ch::SqliteStore::open(path, error);
    EXPECT_TRUE(s) << error;
    return s;
}

// Binary mode keeps the bytes as they are, so the result can be compared with what was written. An
// empty file gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SqliteStore, CommittedWritesSurviveReopenAndTheFileIsWal) {
    TempDir dir;
    std::string path = dir.file("s.db");
    {
        auto s = openOk(path);
        s->setInt("gold", 150);
        // 3.25 has an exact binary form, so the value read back can be compared for equality.
        s->setFloat("alltime", 3.25f);
        s->setString("pz_use", "base");
        EXPECT_TRUE(s->inTransaction());
        s->commit();
        EXPECT_FALSE(s->inTransaction());
        s->commit();  // nothing pending: harmless
    }
    auto s = openOk(path);
    EXPECT_EQ(s->getInt("gold"), 150);
    EXPECT_EQ(s->getFloat("alltime"), 3.25f);
    EXPECT_EQ(s->getString("pz_use"), "base");
    // A plain SQLite connection asks for the mode: WAL is recorded in the database file itself, so
    // it shows to a connection that never set it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SqliteStore, ReadsSeeOwnPendingWritesOthersSeeOnlyCommits) {
    TempDir dir;
    std::string path = dir.file("s.db");
    // Two connections share one file. WAL lets the reader go on reading the last commit while the
    // writer's transaction is open.
    auto writer = openOk(path);
    auto reader = openOk(path);
    writer->setInt("k", 1);
    EXPECT_EQ(writer->getInt("k"), 1);
    EXPECT_FALSE(reader->hasKey("k"));
    writer->commit();
    EXPECT_EQ(reader->getInt("k"), 1);
    writer->setInt("k", 2);
    const auto written = writer->revision();
    writer->rollback();
    EXPECT_EQ(writer->getInt("k"), 1);
    // What the writer holds went back, so a reader keeping "2" must read again.
    EXPECT_NE(writer->revision(), written);
}

TEST(SqliteStore, DestructionCommitsPendingWrites) {
    TempDir dir;
    std::string path = dir.file("s.db");
    // The temporary store dies at the end of this statement, so its destructor has to commit
    // before the next line opens the file again.
    openOk(path)->setString("last_game", "1/2/2026 3:04:05 PM");
    EXPECT_EQ(openOk(path)->getString("last_game"), "1/2/2026 3:04:05 PM");
}

TEST(SqliteStore, RefusesFilesItCannotUseAndLeavesThemAlone) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string content;
    };
    // The length is given because the text ends in a NUL that belongs to the signature; without it
    // the string would stop at 15 bytes.
    std::string header("SQLite format 3\0", 16);
    const Case cases[] = {
        {"text.db", "player notes, not a database\n"},
        {"torn.db", header + std::string(84, '\x7f') + std::string(3996, 'x')},
    };
    // The torn file starts with a valid signature, but the rest of its 100-byte header (16 + 84)
    // is filler, and so is everything up to 4096 bytes. Looking at the signature alone would
    // accept it.
    for (const auto& c : cases) {
        std::string path = dir.file(c.name);
        std::ofstream(path, std::ios::binary) << c.content;
        std::string error;
        EXPECT_FALSE(ch::SqliteStore::open(path, error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(readAll(path), c.content) << c.name;
    }
    std::string error;
    EXPECT_FALSE(ch::SqliteStore::open(dir.file("no/such/dir/s.db"), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Another program's database is not ours to change: not even its journal mode may move.
TEST(SqliteStore, RefusesAnotherProgramsDatabaseByteForByte) {
    TempDir dir;
    // From plainly foreign to nearly right: no slots table, a slots table with other columns, and
    // a five-column slots table beside a second table. Finding a table named slots is therefore
    // not enough to accept a file.
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"notes.db", "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me');"},
        {"slots.db", "CREATE TABLE slots(a, b); INSERT INTO slots VALUES(1, 2);"},
        {"extra.db",
         "CREATE TABLE slots(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, ival INTEGER,"
         " fval REAL, sval TEXT); CREATE TABLE scores(n INTEGER);"},
    };
    for (const auto& c : cases) {
        std::string path = dir.file(c.name);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Taken after the close, so the file is complete. Both modes are compared with this same
        // copy, so a change made by the first would show in the second as well.
        const std::string before = readAll(path);
        // Not even the game, which puts damaged stores aside, touches it.
        for (auto onDamage :
             {ch::SqliteStore::OnDamage::Refuse, ch::SqliteStore::OnDamage::MoveAside}) {
            std::string error;
            EXPECT_FALSE(ch::SqliteStore::open(path, error, onDamage)) << c.name;
            EXPECT_NE(error.find("left untouched"), std::string::npos) << error;
            EXPECT_TRUE(readAll(path) == before) << c.name << " was changed";
            // SQLite puts this file beside a database used in WAL mode, so finding it would mean
            // the store had gone too far before refusing.
            EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.name;
        }
    }
    // An empty file is a new store.
    std::string path = dir.file("empty.db");
    std::ofstream(path, std::ios::binary).flush();
    std::string error;
    EXPECT_TRUE(ch::SqliteStore::open(path, error)) << error;
}

TEST(SqliteStore, WriteBlockedByAnotherWriterIsLoggedNotLost) {
    TempDir dir;
    std::string path = dir.file("s.db");
    auto a = openOk(path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // With no timeout, the blocked insert fails at once instead of waiting for the lock.
    sqlite3_busy_timeout(other, 0);
    a->setInt("k", 1);  // a holds the write lock until its commit
    EXPECT_NE(sqlite3_exec(other, "INSERT INTO slots VALUES('x', 'int', 1, NULL, NULL)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    a->commit();
    // The value is 5 this time, not 1, so reading 5 below proves that this insert landed and not
    // the blocked one.
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO slots VALUES('x', 'int', 5, NULL, NULL)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(a->getInt("x"), 5);
    EXPECT_EQ(a->getInt("k"), 1);
    EXPECT_EQ(a->lastError(), "");
}

TEST(SqliteStore, ADamagedStoreIsMovedAsideAndAFreshOneBegun) {
    TempDir dir;
    std::string header("SQLite format 3\0", 16);
    const std::string contents[] = {
        "player notes, not a database\n",
        header + std::string(84, '\x7f') + std::string(3996, 'x'),
    };
    for (const std::string& content : contents) {
        const std::string path = dir.file("store.sqlite");
        // Both rounds use the same name, so the healthy store left by the first must go; in the
        // first round there is nothing to remove.
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << content;
        // The capture has to exist before open(), which is what logs the move.
        ch::LogCapture log;
        std::string error, aside;
        auto s = ch::SqliteStore::open(path, error, ch::SqliteStore::OnDamage::MoveAside, &aside);
        ASSERT_TRUE(s) << error;
        EXPECT_NE(aside.find("store.sqlite.damaged-"), std::string::npos) << aside;
        EXPECT_EQ(readAll(aside), content);
        EXPECT_TRUE(log.contains("was damaged")) << aside;
        EXPECT_TRUE(log.contains("moved aside to " + aside));
        EXPECT_TRUE(s->slots().empty());
        s->setInt("gold", 150);
        // Nothing was committed by hand, so closing the store must save the gold for the reopened
        // one to find.
        s.reset();
        EXPECT_EQ(openOk(path)->getInt("gold"), 150);
        std::filesystem::remove(aside);
    }
}

// Another connection holds the write lock (another program with the file open for writing).
struct Locker {
    // Null after release(), which keeps the destructor from closing the connection twice.
    sqlite3* db = nullptr;
    explicit Locker(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // IMMEDIATE takes the write lock right away; a plain BEGIN would wait for the first write
        // and block nobody yet.
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void release() {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~Locker() {
        if (db) release();
    }
};

TEST(SqliteStore, FramesThatCannotBeSavedAreKeptAndSavedWholeLater) {
    TempDir dir;
    const std::string path = dir.file("s.db");
    auto s = openOk(path);
    s->setInt("now_score", 100);
    s->setInt("now_max", 8);
    s->commit();
    ch::LogCapture log;
    // This must follow the commit above: the store's own transaction would otherwise hold the lock
    // and BEGIN IMMEDIATE would fail.
    Locker other(path);
    // Frame 1: the write cannot even begin; frame 2 comes before the next attempt is due.
    s->setInt("now_score", 136);
    s->setString("location_listStringArray0", "0,0");
    s->commit();
    EXPECT_TRUE(s->unsaved());
    s->setInt("now_score", 148);
    s->deleteKey("now_max");
    s->commit();
    // Reads see what the game wrote, not the file.
    EXPECT_EQ(s->getInt("now_score"), 148);
    EXPECT_FALSE(s->hasKey("now_max"));
    // The file still has now_score and now_max. With the held changes on top, one slot is added
    // and now_max is gone, which leaves two.
    EXPECT_EQ(s->slotCount(), 2u);
    other.release();
    // The lock is free by now, and flush() tries again without waiting for the next attempt to
    // fall due.
    s->flush();
    EXPECT_FALSE(s->unsaved());
    EXPECT_EQ(s->lastError(), "");
    s.reset();
    auto again = openOk(path);
    EXPECT_EQ(again->getInt("now_score"), 148);
    EXPECT_FALSE(again->hasKey("now_max"));
    EXPECT_EQ(again->getString("location_listStringArray0"), "0,0");
    // Two commits failed, yet the log may mention it only once, and the recovery once.
    int fails = 0, works = 0;
    for (const std::string& line : log.lines()) {
        fails += line.find("saving fails") != std::string::npos;
        works += line.find("saving works again") != std::string::npos;
    }
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(works, 1);
}

// The disk fills up mid-run (a file size limit on this process makes the writes fail as a
// full disk does): the frames that cannot be saved are kept and saved whole once there is
// room, so the file never holds values of different frames.
TEST(SqliteStore, FramesLostToAFullDiskAreSavedWholeWhenThereIsRoom) {
    TempDir dir;
    const std::string path = dir.file("s.db");
    // The size limit applies to a whole process, so a child takes it and the test runner's own
    // files stay unaffected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Checks in the child end it with the number of the check that failed.
        auto check = [](bool ok, int code) {
            // _exit skips destructors and exit handlers, so the copies of the parent's objects are
            // not torn down in the child.
            if (!ok) _exit(code);
        };
        // By default this signal kills a process that writes past its limit. Ignored, it lets the
        // write fail with an error the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        ch::Log::setSink([](std::string_view) {});
        std::string error;
        auto s = ch::SqliteStore::open(path, error);
        check(s != nullptr, 10);
        s->setInt("now_score", 100);
        s->setString("location_listStringArray0", "0,0");
        s->commit();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        // Only the soft limit is lowered, so it can be raised again later. It leaves the WAL 512
        // bytes to grow, far less than the 65536-byte string of the next frame needs.
        limit.rlim_cur = std::filesystem::file_size(path + "-wal") + 512;
        check(setrlimit(RLIMIT_FSIZE, &limit) == 0, 11);
        // Frame 1 needs more room than there is; frame 2 comes while saving still fails.
        s->setInt("now_score", 136);
        s->setString("location_listStringArray0", std::string(64 * 1024, 'a'));
        s->commit();
        check(s->unsaved(), 12);
        check(!s->lastError().empty(), 13);
        s->setInt("now_score", 148);
        // The letter differs from frame 1, so the last check can tell which of the two frames was
        // saved.
        s->setString("location_listStringArray0", std::string(64 * 1024, 'b'));
        s->commit();
        check(s->getInt("now_score") == 148, 14);
        // Another connection sees the last good frame whole.
        {
            // This store reads the file, not what the first one holds in memory, so it must find
            // score 100 together with "0,0" and no mix with the later frames.
            auto other = ch::SqliteStore::open(path, error);
            check(other && other->getInt("now_score") == 100, 15);
            check(other->getString("location_listStringArray0") == "0,0", 16);
        }
        // The limit has to be lifted before flush(), or the retry would fail like the commits.
        limit.rlim_cur = unlimited;
        check(setrlimit(RLIMIT_FSIZE, &limit) == 0, 17);
        s->flush();
        check(!s->unsaved(), 18);
        s.reset();
        auto again = ch::SqliteStore::open(path, error);
        check(again && again->getInt("now_score") == 148, 19);
        check(again->getString("location_listStringArray0") == std::string(64 * 1024, 'b'), 20);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code to read, so this comes before the code is
    // examined. A code of 18, for example, means flush() left something unsaved.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
}

}  // namespace
