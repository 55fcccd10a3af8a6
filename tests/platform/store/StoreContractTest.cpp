// What every key-value store promises, checked on the in-memory and the SQLite store alike.
#include <gtest/gtest.h>

#include <memory>

#include "TempDir.h"
#include "platform/store/SqliteStore.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

// The test parameter is a maker function, not a finished store, so each test can build its own
// empty store inside its own directory. The name ends up in the test's name.
struct StoreMaker {
    const char* name;
    std::unique_ptr<ch::KeyValueStore> (*make)(const TempDir&);
};

std::unique_ptr<ch::KeyValueStore> makeMemory(const TempDir&) {
    return std::make_unique<ch::MemoryStore>();
}

// ASSERT_TRUE cannot be used here, since it needs a function returning void. A failed open is
// recorded with the store's message and null is returned to the fixture.
std::unique_ptr<ch::KeyValueStore> makeSqlite(const TempDir& dir) {
    std::string error;
    auto s = ch::SqliteStore::open(dir.file("store.db"), error);
    EXPECT_TRUE(s) << error;
    return s;
}

class StoreContract : public ::testing::TestWithParam<StoreMaker> {
  protected:
    // Must stay declared before the store: the maker needs the directory to exist, and members are
    // destroyed in reverse, so the store closes before its directory is removed.
    TempDir dir;
    std::unique_ptr<ch::KeyValueStore> store = GetParam().make(dir);
};

TEST_P(StoreContract, MissingAndOtherKindReadAsDefaults) {
    ch::KeyValueStore& s = *store;
    EXPECT_EQ(s.getInt("none"), 0);
    EXPECT_EQ(s.getFloat("none"), 0.0f);
    EXPECT_EQ(s.getString("none"), "");
    EXPECT_FALSE(s.hasKey("none"));
    // Text that would parse as a number: the reads below must give 0, not 12, because a value of
    // another kind counts as missing and is not converted.
    s.setString("t", "12");
    EXPECT_EQ(s.getInt("t"), 0);
    EXPECT_EQ(s.getFloat("t"), 0.0f);
    s.setInt("t", -7);  // replaces the text
    EXPECT_EQ(s.getInt("t"), -7);
    EXPECT_EQ(s.getString("t"), "");
    EXPECT_TRUE(s.hasKey("t"));
}

TEST_P(StoreContract, ValuesComeBackExactly) {
    ch::KeyValueStore& s = *store;
    // The explicit length keeps the NUL; built from the literal alone, the string would end after
    // "a". The quotes and the SQL after them would do harm in a store that pasted values into its
    // statements.
    const std::string text("a\0b \xE5\x88\x86 '\"; DROP TABLE slots; --", 31);
    s.setInt("min", INT32_MIN);
    s.setInt("max", INT32_MAX);
    s.setFloat("f", 0.1f);
    // Rounds to the smallest positive subnormal float, which is lost if a store flushes it to zero
    // or keeps too few digits.
    s.setFloat("tiny", 1e-45f);
    s.setString("txt", text);
    s.setString(text, "key with odd bytes");
    s.setString("empty", "");
    EXPECT_EQ(s.getInt("min"), INT32_MIN);
    EXPECT_EQ(s.getInt("max"), INT32_MAX);
    EXPECT_EQ(s.getFloat("f"), 0.1f);
    EXPECT_EQ(s.getFloat("tiny"), 1e-45f);
    EXPECT_EQ(s.getString("txt"), text);
    EXPECT_EQ(s.getString(text), "key with odd bytes");
    EXPECT_TRUE(s.hasKey("empty"));
    // min, max, f, tiny, txt, the key with odd bytes and empty: an empty string still takes up a
    // slot.
    EXPECT_EQ(s.slots().size(), 7u);
}

TEST_P(StoreContract, SlotsAreSortedByKeyBytes) {
    ch::KeyValueStore& s = *store;
    s.setString("b", "x");
    s.setInt("a10", 1);
    s.setFloat("a2", 2.5f);
    s.setInt("B", 3);
    s.setInt("\xC3\xA9", 4);  // above every ASCII byte
    std::vector<std::string> keys;
    for (const auto& slot : s.slots()) keys.push_back(slot.key);
    // Plain byte order: "B" (0x42) precedes "a" (0x61), and "a10" precedes "a2" because '1' is
    // below '2'. Comparing bytes as signed would wrongly put 0xC3 first.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a10", "a2", "b", "\xC3\xA9"}));
    auto slots = s.slots();
    EXPECT_EQ(slots[2].kind, ch::SlotKind::Float);
    EXPECT_EQ(slots[2].f, 2.5f);
    EXPECT_EQ(slots[3].kind, ch::SlotKind::String);
    EXPECT_EQ(slots[3].s, "x");
}

TEST_P(StoreContract, DeleteOneAndAll) {
    ch::KeyValueStore& s = *store;
    s.setInt("a", 1);
    s.setInt("b", 2);
    s.deleteKey("a");
    s.deleteKey("never");
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getInt("b"), 2);
    s.deleteAll();
    EXPECT_TRUE(s.slots().empty());
    s.setInt("c", 3);  // still usable afterwards
    s.commit();
    EXPECT_EQ(s.getInt("c"), 3);
}

TEST_P(StoreContract, EncodingsWorkOverTheStore) {
    SaveDataManger save{*store};
    save.SetIntArray("K", {1, 2, 3});
    // The shorter array replaces the longer one for readers, yet the old elements are not erased:
    // KIntArray2 still holds 3 below while the array reads as {9}.
    save.SetIntArray("K", {9});
    save.SetBool("K", true);
    store->commit();
    EXPECT_EQ(save.GetIntArray("K"), (std::vector<int32_t>{9}));
    EXPECT_EQ(store->getInt("KIntArray2"), 3);
    EXPECT_TRUE(save.GetBool("K"));
    EXPECT_FALSE(save.GetBool("KIntArray"));
}

// A reader keeping a value until the revision moves must see every change, and a read alone
// must not make it reread.
TEST_P(StoreContract, RevisionMovesWithEveryChangeOnly) {
    ch::KeyValueStore& s = *store;
    ASSERT_TRUE(s.revision());
    // The entries run in order on one store and lean on each other: "overwrite" needs the "c"
    // written before it, and "deleteKey" needs an "a" to remove.
    const struct {
        const char* what;
        void (*change)(ch::KeyValueStore&);
    } changes[] = {
        {"setInt", [](ch::KeyValueStore& k) { k.setInt("a", 1); }},
        {"setFloat", [](ch::KeyValueStore& k) { k.setFloat("b", 2.5f); }},
        {"setString", [](ch::KeyValueStore& k) { k.setString("c", "x"); }},
        {"overwrite", [](ch::KeyValueStore& k) { k.setString("c", "y"); }},
        {"commit then write", [](ch::KeyValueStore& k) { k.commit(), k.setInt("a", 3); }},
        {"deleteKey", [](ch::KeyValueStore& k) { k.deleteKey("a"); }},
        {"deleteAll", [](ch::KeyValueStore& k) { k.deleteAll(); }},
    };
    for (const auto& c : changes) {
        const auto before = s.revision();
        c.change(s);
        EXPECT_NE(s.revision(), before) << c.what;
        const auto after = s.revision();
        (void)s.getString("c"), (void)s.hasKey("a"), (void)s.slots(), s.commit();
        EXPECT_EQ(s.revision(), after) << c.what << ": reads and commits change nothing";
    }
}

// The last argument names each instance, as in Stores/StoreContract.DeleteOneAndAll/Sqlite, so a
// failure tells which store broke the promise.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract,
                         ::testing::Values(StoreMaker{"Memory", makeMemory},
                                           StoreMaker{"Sqlite", makeSqlite}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
