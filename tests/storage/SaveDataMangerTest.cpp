// The stored encodings: which slots each operation writes, and how reads fall back.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

class SaveDataMangerTest : public ::testing::Test {
  protected:
    ch::MemoryStore store;
    SaveDataManger::StoreScope scope{&store};

    // Every slot as "key=kind:value", sorted by key, to compare whole layouts.
    std::vector<std::string> layout() const {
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

TEST_F(SaveDataMangerTest, BoolLivesUnderItsOwnSlotAsText) {
    SaveDataManger::SetInt("k", 1);
    EXPECT_FALSE(SaveDataManger::GetBool("k"));  // the integer slot is another key
    SaveDataManger::SetBool("k", true);
    SaveDataManger::SetBool("off", false);
    EXPECT_EQ(layout(), (std::vector<std::string>{"k=i:1", "kBool=s:True", "offBool=s:False"}));
    EXPECT_TRUE(SaveDataManger::GetBool("k"));
    EXPECT_FALSE(SaveDataManger::GetBool("off"));
    EXPECT_FALSE(SaveDataManger::GetBool("never"));
}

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
        EXPECT_EQ(SaveDataManger::GetBool("x"), c.value) << '"' << c.text << '"';
    }
    bool ok = true;
    EXPECT_FALSE(SaveDataManger::parseBoolText("maybe", &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(SaveDataManger::parseBoolText(" false ", &ok));
    EXPECT_TRUE(ok);
}

TEST_F(SaveDataMangerTest, IntArrayWritesElementsThenCount) {
    // A recording store shows the write order, not just the final layout.
    struct Recorder : ch::MemoryStore {
        std::vector<std::string> writes;
        void setInt(std::string_view key, int32_t value) override {
            writes.push_back(std::string(key) + "=" + std::to_string(value));
            MemoryStore::setInt(key, value);
        }
    } rec;
    SaveDataManger::StoreScope s(&rec);
    SaveDataManger::SetIntArray("K", {0, 3});
    EXPECT_EQ(rec.writes,
              (std::vector<std::string>{"KIntArray0=0", "KIntArray1=3", "KIntArray=2"}));
    EXPECT_EQ(SaveDataManger::GetIntArray("K"), (std::vector<int32_t>{0, 3}));
}

TEST_F(SaveDataMangerTest, ShorterArrayLeavesOldElementsUnread) {
    SaveDataManger::SetIntArray("K", {1, 2, 3});
    SaveDataManger::SetIntArray("K", {9});
    EXPECT_EQ(layout(), (std::vector<std::string>{"KIntArray=i:1", "KIntArray0=i:9",
                                                  "KIntArray1=i:2", "KIntArray2=i:3"}));
    EXPECT_EQ(SaveDataManger::GetIntArray("K"), (std::vector<int32_t>{9}));
    SaveDataManger::SetIntArray("K", {});
    EXPECT_TRUE(SaveDataManger::GetIntArray("K").empty());
}

TEST_F(SaveDataMangerTest, ArrayReadsFollowTheCount) {
    EXPECT_TRUE(SaveDataManger::GetStringArray("never").empty());
    EXPECT_TRUE(SaveDataManger::GetFloatArray("never").empty());
    // A count beyond the stored elements reads the missing ones as defaults.
    store.setInt("sStringArray", 3);
    store.setString("sStringArray1", "b");
    EXPECT_EQ(SaveDataManger::GetStringArray("s"), (std::vector<std::string>{"", "b", ""}));
    store.setInt("fFloatArray", -4);
    EXPECT_TRUE(SaveDataManger::GetFloatArray("f").empty());
}

TEST_F(SaveDataMangerTest, ACountNoStoreCouldHoldReadsAsDamagedAndEmpty) {
    ch::LogCapture log;
    store.setInt("bl_unlock_listIntArray", 2147483647);
    store.setInt("bl_unlock_listIntArray0", 4);
    EXPECT_TRUE(SaveDataManger::GetIntArray("bl_unlock_list").empty());
    EXPECT_TRUE(log.contains("bl_unlock_listIntArray counts 2147483647 elements"));
    store.setInt("location_listStringArray", 5000);
    EXPECT_TRUE(SaveDataManger::GetStringArray("location_list").empty());
    store.setInt("fFloatArray", 1025);
    EXPECT_TRUE(SaveDataManger::GetFloatArray("f").empty());
    // A long array the store does hold reads whole.
    std::vector<int32_t> many(3000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i);
    SaveDataManger::SetIntArray("many", many);
    EXPECT_EQ(SaveDataManger::GetIntArray("many"), many);
}

TEST_F(SaveDataMangerTest, ArrayKindsUseTheirOwnSuffixAndSlotKind) {
    SaveDataManger::SetFloatArray("a", {0.5f, -2.25f});
    SaveDataManger::SetStringArray("a", {"x~y", ""});
    EXPECT_EQ(layout(), (std::vector<std::string>{"aFloatArray=i:2", "aFloatArray0=f:0.500000",
                                                  "aFloatArray1=f:-2.250000", "aStringArray=i:2",
                                                  "aStringArray0=s:x~y", "aStringArray1=s:"}));
    EXPECT_EQ(SaveDataManger::GetFloatArray("a"), (std::vector<float>{0.5f, -2.25f}));
    EXPECT_EQ(SaveDataManger::GetStringArray("a"), (std::vector<std::string>{"x~y", ""}));
    EXPECT_TRUE(SaveDataManger::GetIntArray("a").empty());
}

TEST_F(SaveDataMangerTest, VectorsAndQuaternionSpreadOverFloatSlots) {
    SaveDataManger::SetVector2("p", {1.5f, -2});
    SaveDataManger::SetVector3("q", {1, 2, 3});
    SaveDataManger::SetQuaternion("r", {0.1f, 0.2f, 0.3f, 0.9f});
    EXPECT_EQ(layout(), (std::vector<std::string>{
                            "pVector2X=f:1.500000", "pVector2Y=f:-2.000000", "qVector3X=f:1.000000",
                            "qVector3Y=f:2.000000", "qVector3Z=f:3.000000",
                            "rQuaternionW=f:0.900000", "rQuaternionX=f:0.100000",
                            "rQuaternionY=f:0.200000", "rQuaternionZ=f:0.300000"}));
    EXPECT_EQ(SaveDataManger::GetVector2("p"), (ch::Vec2{1.5f, -2}));
    EXPECT_EQ(SaveDataManger::GetVector3("q"), (ch::Vec3{1, 2, 3}));
    EXPECT_EQ(SaveDataManger::GetQuaternion("r"), (Quaternion{0.1f, 0.2f, 0.3f, 0.9f}));
    EXPECT_EQ(SaveDataManger::GetVector3("none"), (ch::Vec3{}));
}

TEST_F(SaveDataMangerTest, PlainSlotsAreUnchangedAndKindsReplaceEachOther) {
    SaveDataManger::SetInt("gold", 150);
    SaveDataManger::SetFloat("alltime", 12.75f);
    SaveDataManger::SetString("pz_use", "base");
    EXPECT_EQ(store.getInt("gold"), 150);
    EXPECT_EQ(SaveDataManger::GetFloat("alltime"), 12.75f);
    EXPECT_EQ(SaveDataManger::GetString("pz_use"), "base");
    // One slot per key: a text written over an integer leaves no integer behind.
    SaveDataManger::SetString("gold", "7");
    EXPECT_EQ(SaveDataManger::GetInt("gold"), 0);
    EXPECT_EQ(SaveDataManger::GetString("gold"), "7");
    EXPECT_EQ(store.slots().size(), 3u);
}

TEST_F(SaveDataMangerTest, ScopeRestoresThePreviousStore) {
    ch::MemoryStore other;
    {
        SaveDataManger::StoreScope s(&other);
        SaveDataManger::SetInt("x", 5);
    }
    SaveDataManger::SetInt("y", 6);
    EXPECT_EQ(other.getInt("x"), 5);
    EXPECT_FALSE(other.hasKey("y"));
    EXPECT_EQ(store.getInt("y"), 6);
}

}  // namespace
