// The save store's file layer on arbitrary input. The first byte picks the form:
// - even: the rest is the store file itself. Opening never crashes; a refusal says why and
//   leaves the file byte for byte; a damaged file put aside keeps its bytes; an opened store
//   reads, writes and reopens.
// - odd: the rest is rows put into a sound store with SQLite (a kind's name, a key, an
//   integer of 64 bits, a real, a text; any of them absent). Every read of the store then
//   agrees with every other: the slots listed, their count, their kinds, the typed reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sqlite3.h>

#include "FuzzTempDir.h"
#include "engine/Log.h"
#include "platform/store/SqliteStore.h"

namespace {

struct Files {
    std::string dir, path, sound;
};

const Files& files() {
    static const Files f = [] {
        ch::Log::setSink([](std::string_view) {});
        const std::string tmpl = fuzzTempDir("chfuzz-store");
        Files made{tmpl, tmpl + "/store.sqlite", ""};
        std::string error;
        if (!ch::SqliteStore::open(made.path, error)) std::abort();
        std::ifstream in(made.path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        made.sound = ss.str();
        return made;
    }();
    return f;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void clearDir(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove(entry.path(), ec);
}

// Stops the run, naming the line of the check that failed.
#define check(ok)                                                                    \
    do {                                                                             \
        if (!(ok)) {                                                                 \
            std::fprintf(stderr, "fuzz_store: check at line %d failed\n", __LINE__); \
            std::abort();                                                            \
        }                                                                            \
    } while (false)

// Every read agrees with the listing.
void checkReads(const ch::SqliteStore& store) {
    const std::vector<ch::Slot> slots = store.slots();
    check(store.slotCount() == slots.size());
    for (const ch::Slot& s : slots) {
        check(store.hasKey(s.key));
        check(store.kindOf(s.key) == s.kind);
        check(store.getInt(s.key) == (s.kind == ch::SlotKind::Int ? s.i : 0));
        const float f = store.getFloat(s.key);
        const float want = s.kind == ch::SlotKind::Float ? s.f : 0.0f;
        check(std::memcmp(&f, &want, sizeof f) == 0 || (f != f && want != want));
        check(store.getString(s.key) == (s.kind == ch::SlotKind::String ? s.s : ""));
    }
}

// Byte reader over the input; missing bytes read as 0.
struct Bytes {
    const uint8_t* data;
    size_t size, pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::string text(size_t most) {
        std::string out;
        const size_t n = std::min<size_t>(byte() % (most + 1), size - std::min(pos, size));
        out.assign(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return out;
    }
    int64_t integer() {
        uint64_t v = 0;
        for (int n = 0; n < 8; ++n) v = v << 8 | byte();
        return static_cast<int64_t>(v);
    }
    bool done() const { return pos >= size; }
};

void insertRows(const std::string& path, Bytes& in) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db) == SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO slots VALUES(?1, ?2, ?3, ?4, ?5)", -1, &st,
                             nullptr) == SQLITE_OK);
    static const char* const kinds[] = {"int", "float", "string", "Int", "", "int "};
    for (int row = 0; row < 16 && !in.done(); ++row) {
        const uint8_t shape = in.byte();
        const std::string key = in.text(24);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (shape & 0x80) {
            const std::string kind = in.text(8);
            sqlite3_bind_text(st, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_text(st, 2, kinds[((shape >> 4) & 7) % 6], -1, SQLITE_STATIC);
        }
        const int64_t i = in.integer();
        if (shape & 1) sqlite3_bind_int64(st, 3, i);
        if (shape & 2) sqlite3_bind_text(st, 3, "12abc", -1, SQLITE_STATIC);
        double d = 0;
        const int64_t bits = in.integer();
        std::memcpy(&d, &bits, sizeof d);
        if (shape & 4) sqlite3_bind_double(st, 4, d);
        const std::string s = in.text(32);
        if (shape & 8)
            sqlite3_bind_text(st, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        else if (!s.empty())
            sqlite3_bind_blob(st, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Files& f = files();
    clearDir(f.dir);
    const bool rows = data[0] & 1;
    const auto onDamage =
        data[0] & 2 ? ch::SqliteStore::OnDamage::MoveAside : ch::SqliteStore::OnDamage::Refuse;
    std::string bytes;
    if (rows) {
        std::ofstream(f.path, std::ios::binary) << f.sound;
        Bytes in{data + 1, size - 1};
        insertRows(f.path, in);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        std::ofstream(f.path, std::ios::binary) << bytes;
    }
    std::string error, aside;
    auto store = ch::SqliteStore::open(f.path, error, onDamage, &aside);
    if (!store) {
        check(!error.empty() && !rows);
        if (aside.empty()) check(readAll(f.path) == bytes);
        return 0;
    }
    if (!aside.empty()) check(readAll(aside) == bytes);
    checkReads(*store);
    store->setInt("fuzz_probe", 12345);
    store->commit();
    check(store->lastError().empty());
    store.reset();
    store = ch::SqliteStore::open(f.path, error);
    check(store != nullptr);
    check(store->getInt("fuzz_probe") == 12345);
    checkReads(*store);
    return 0;
}
