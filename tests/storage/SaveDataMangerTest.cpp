// The stored encodings: which slots each operation writes, and how reads fall back.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

// The tests write through save and look at store directly, or the other way round, so the stored
// form is checked apart from the code that reads it. The store comes first because save is built
// on it.
class SaveDataMangerTest : public ::testing::Test {
  protected:
    ch::MemoryStore store;
    SaveDataManger save{store};

    // Every slot as "key=kind:value", sorted by key, to compare whole layouts.
    std::vector<std::string> layout() const {
        // Nothing is sorted here; the order is the one in which the store lists its slots. Floats
        // print with six decimals, so 0.5 shows as 0.500000.
        std::vector<std::string> out;
        for (const auto& s : store.slots()) {
            switch (s.kind) {
                case ch::SlotKind::Int:
                    out.push_back(s.key + "=i:" + std::to_string(s.i));
                    break;
                case ch::SlotKind::Float:
                    out.push_back(s.key + "=f:" + std::to_string(s.f));
                    break;
                case ch::SlotKind::String:
                    out.push_back(s.key + "=s:" + s.s);
                    break;
            }
        }
        return out;
    }
};

// The slot's key is the given name plus "Bool", which lets an integer and a boolean share one name
// without touching each other.
TEST_F(SaveDataMangerTest, BoolLivesUnderItsOwnSlotAsText) {
    save.SetInt("k", 1);
    EXPECT_FALSE(save.GetBool("k"));  // the integer slot is another key
    save.SetBool("k", true);
    save.SetBool("off", false);
    EXPECT_EQ(layout(), (std::vector<std::string>{"k=i:1", "kBool=s:True", "offBool=s:False"}));
    EXPECT_TRUE(save.GetBool("k"));
    EXPECT_FALSE(save.GetBool("off"));
    EXPECT_FALSE(save.GetBool("never"));
}

// Spaces, tabs and line breaks around the word are ignored, and so is letter case. Anything but
// the word true reads as false, including "1" and "yes", and an inner space spoils the word.
TEST_F(SaveDataMangerTest, BoolTextParsing) {
    struct Case {
        const char* text;
        bool value;
    };
    const Case cases[] = {{"True", true},     {"true", true},       {"TRUE", true},
                          {"  tRuE\t", true}, {"\n False ", false}, {"False", false},
                          {"", false},        {"1", false},         {"yes", false},
                          {"Tru", false},     {"True!", false},     {"T rue", false}};
    for (const auto& c : cases) {
        store.setString("xBool", c.text);
        EXPECT_EQ(save.GetBool("x"), c.value) << '"' << c.text << '"';
    }
    // Both a stored false and an unreadable text return false; only the ok flag tells them apart.
    bool ok = true;
    EXPECT_FALSE(SaveDataManger::parseBoolText("maybe", &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(SaveDataManger::parseBoolText(" false ", &ok));
    EXPECT_TRUE(ok);
}

// Because the count goes last, a growing array never has a count that covers elements not yet
// written.
TEST_F(SaveDataMangerTest, IntArrayWritesElementsThenCount) {
    // A recording store shows the write order, not just the final layout.
    struct Recorder : ch::MemoryStore {
        std::vector<std::string> writes;
        void setInt(std::string_view key, int32_t value) override {
            writes.push_back(std::string(key) + "=" + std::to_string(value));
            // The call is passed on to the real store, since the array is read back from it at the
            // end.
            MemoryStore::setInt(key, value);
        }
    } rec;
    // This hides the fixture's save within the test, so the writes reach the recorder.
    SaveDataManger save{rec};
    save.SetIntArray("K", {0, 3});
    EXPECT_EQ(rec.writes,
              (std::vector<std::string>{"KIntArray0=0", "KIntArray1=3", "KIntArray=2"}));
    EXPECT_EQ(save.GetIntArray("K"), (std::vector<int32_t>{0, 3}));
}

TEST_F(SaveDataMangerTest, ShorterArrayLeavesOldElementsUnread) {
    save.SetIntArray("K", {1, 2, 3});
    // Only element 0 and the count are rewritten. Elements 1 and 2 keep their old values, so a
    // reader must stop at the count and not look for the first missing slot.
    save.SetIntArray("K", {9});
    EXPECT_EQ(layout(), (std::vector<std::string>{"KIntArray=i:1", "KIntArray0=i:9",
                                                  "KIntArray1=i:2", "KIntArray2=i:3"}));
    EXPECT_EQ(save.GetIntArray("K"), (std::vector<int32_t>{9}));
    save.SetIntArray("K", {});
    EXPECT_TRUE(save.GetIntArray("K").empty());
}

TEST_F(SaveDataMangerTest, ArrayReadsFollowTheCount) {
    EXPECT_TRUE(save.GetStringArray("never").empty());
    EXPECT_TRUE(save.GetFloatArray("never").empty());
    // A count beyond the stored elements reads the missing ones as defaults.
    store.setInt("sStringArray", 3);
    // Only the middle of three elements exists; the other two read as empty texts and keep their
    // places, so later indices do not shift.
    store.setString("sStringArray1", "b");
    EXPECT_EQ(save.GetStringArray("s"), (std::vector<std::string>{"", "b", ""}));
    // A negative count reads as an empty array.
    store.setInt("fFloatArray", -4);
    EXPECT_TRUE(save.GetFloatArray("f").empty());
}

// The limit on a count is not one fixed number. A count of 1025 is refused in this almost empty
// store, yet 3000 is accepted once the elements are there, and the test above reads a count of 3
// with a single element stored. Without a limit, one damaged slot could ask for two thousand
// million elements.
TEST_F(SaveDataMangerTest, ACountNoStoreCouldHoldReadsAsDamagedAndEmpty) {
    // The capture has to exist before the read whose message it is to catch. The message names the
    // full slot key, suffix included.
    ch::LogCapture log;
    store.setInt("bl_unlock_listIntArray", 2147483647);
    store.setInt("bl_unlock_listIntArray0", 4);
    EXPECT_TRUE(save.GetIntArray("bl_unlock_list").empty());
    EXPECT_TRUE(log.contains("bl_unlock_listIntArray counts 2147483647 elements"));
    store.setInt("location_listStringArray", 5000);
    EXPECT_TRUE(save.GetStringArray("location_list").empty());
    store.setInt("fFloatArray", 1025);
    EXPECT_TRUE(save.GetFloatArray("f").empty());
    // A long array the store does hold reads whole.
    std::vector<int32_t> many(3000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i);
    save.SetIntArray("many", many);
    EXPECT_EQ(save.GetIntArray("many"), many);
}

TEST_F(SaveDataMangerTest, ArrayKindsUseTheirOwnSuffixAndSlotKind) {
    // Both arrays use the name "a", and the suffix keeps them apart. These floats are exact in
    // binary, so they can be compared for equality after the round trip.
    save.SetFloatArray("a", {0.5f, -2.25f});
    // Each text has a slot of its own and is stored as it is, so no character acts as a separator,
    // and an empty text still counts as an element.
    save.SetStringArray("a", {"x~y", ""});
    EXPECT_EQ(layout(), (std::vector<std::string>{"aFloatArray=i:2", "aFloatArray0=f:0.500000",
                                                  "aFloatArray1=f:-2.250000", "aStringArray=i:2",
                                                  "aStringArray0=s:x~y", "aStringArray1=s:"}));
    EXPECT_EQ(save.GetFloatArray("a"), (std::vector<float>{0.5f, -2.25f}));
    EXPECT_EQ(save.GetStringArray("a"), (std::vector<std::string>{"x~y", ""}));
    // The integer read looks for aIntArray, which was never written, and does not fall back to
    // another kind.
    EXPECT_TRUE(save.GetIntArray("a").empty());
}

TEST_F(SaveDataMangerTest, VectorsAndQuaternionSpreadOverFloatSlots) {
    save.SetVector2("p", {1.5f, -2});
    save.SetVector3("q", {1, 2, 3});
    save.SetQuaternion("r", {0.1f, 0.2f, 0.3f, 0.9f});
    // The list is in key order, not in the order of writing, so W comes before X.
    EXPECT_EQ(layout(), (std::vector<std::string>{
                            "pVector2X=f:1.500000", "pVector2Y=f:-2.000000", "qVector3X=f:1.000000",
                            "qVector3Y=f:2.000000", "qVector3Z=f:3.000000",
                            "rQuaternionW=f:0.900000", "rQuaternionX=f:0.100000",
                            "rQuaternionY=f:0.200000", "rQuaternionZ=f:0.300000"}));
    EXPECT_EQ(save.GetVector2("p"), (ch::Vec2{1.5f, -2}));
    EXPECT_EQ(save.GetVector3("q"), (ch::Vec3{1, 2, 3}));
    EXPECT_EQ(save.GetQuaternion("r"), (Quaternion{0.1f, 0.2f, 0.3f, 0.9f}));
    EXPECT_EQ(save.GetVector3("none"), (ch::Vec3{}));
}

TEST_F(SaveDataMangerTest, PlainSlotsAreUnchangedAndKindsReplaceEachOther) {
    save.SetInt("gold", 150);
    save.SetFloat("alltime", 12.75f);
    save.SetString("pz_use", "base");
    EXPECT_EQ(store.getInt("gold"), 150);
    EXPECT_EQ(save.GetFloat("alltime"), 12.75f);
    EXPECT_EQ(save.GetString("pz_use"), "base");
    // One slot per key: a text written over an integer leaves no integer behind.
    save.SetString("gold", "7");
    // The read does not convert between kinds: the text "7" gives the default 0, not 7.
    EXPECT_EQ(save.GetInt("gold"), 0);
    EXPECT_EQ(save.GetString("gold"), "7");
    // The slots are gold, alltime and pz_use; the second write to gold replaced its slot and added
    // none.
    EXPECT_EQ(store.slots().size(), 3u);
}

TEST_F(SaveDataMangerTest, ScopeRestoresThePreviousStore) {
    ch::MemoryStore other;
    {
        // The inner object hides the outer one up to the closing brace. Each keeps to the store it
        // was made with, so making or destroying one does not redirect the other.
        SaveDataManger save{other};
        save.SetInt("x", 5);
    }
    save.SetInt("y", 6);
    EXPECT_EQ(other.getInt("x"), 5);
    EXPECT_FALSE(other.hasKey("y"));
    EXPECT_EQ(store.getInt("y"), 6);
}

// Each engine reaches only the store it was given; one given none is a wiring fault, never
// a store shared with some other game.
TEST(SaveDataMangerOf, AnEngineReachesTheStoreItWasGiven) {
    // Engines hold only a pointer to their store, so the stores are declared first and destroyed
    // last.
    ch::MemoryStore first, second;
    ch::Engine a, b;
    SaveDataManger::give(a, &first);
    SaveDataManger::give(b, &second);
    SaveDataManger::of(a).SetBool("k", true);
    EXPECT_TRUE(SaveDataManger::of(a).GetBool("k"));
    // The same key reads false here because nothing was written to the second store.
    EXPECT_FALSE(SaveDataManger::of(b).GetBool("k"));
    EXPECT_EQ(&SaveDataManger::of(b).store(), &second);
    ch::Engine none;
    // GoogleTest runs this statement in a child process, so the abort does not end the test run,
    // and matches the text against what the child wrote to its error output.
    EXPECT_DEATH(SaveDataManger::of(none), "this engine was given no store");
}

}  // namespace
