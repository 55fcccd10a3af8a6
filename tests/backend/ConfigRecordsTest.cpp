// Reading the configuration document, the package and task lists and the login reply.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <functional>
#include <nlohmann/json.hpp>

#include "backend/ConfigRecords.h"
#include "backend/PackagedCheck.h"
#include "backend/PackagedResources.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads the packaged documents with their readers, damages copies of them one value at a time and
// checks that the error names the path of that value. For the configuration document,
// packagedDocument() opens the text as JSON, a case edits it, and text() packs it again for
// readConfigDocument. The readers' results test true on success and carry an error otherwise. The
// packaged folder is one setting shared by the whole process, so a test that moves it has to set
// it back before it ends.
std::string packaged(const char* name) {
    auto text = ch::readPackagedText(name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

TEST(PackagedResources, EveryPackagedDocumentIsReadable) {
    auto doc = readConfigDocument(packaged("LocationData"));
    ASSERT_TRUE(doc) << doc.error;
    EXPECT_EQ(doc->root.data.apple_pie, "pie");
    auto shop = readPackageList(packaged("ShopData"));
    ASSERT_TRUE(shop) << shop.error;
    // Looks at the last entry, so the list has to be read to its end.
    EXPECT_EQ(shop->back().category, "block");
    for (const char* name : {"DailyRewardData", "DailyRewardData_Chinese"}) {
        auto tasks = readDailyBonusList(packaged(name));
        ASSERT_TRUE(tasks) << name << ": " << tasks.error;
        for (int family = 1; family <= 4; ++family) {
            bool found = false;
            // parseConfigInt gives an empty optional for a text that is no integer, and that
            // equals no family, so such a task is passed over here. Each of the families 1 to 4
            // needs at least one task in both languages.
            for (const auto& t : *tasks) found |= parseConfigInt(t.type) == family;
            EXPECT_TRUE(found) << name << " has no task of family " << family;
        }
    }
}

// Each document in the folder with its own reader, the language variants included.
TEST(PackagedResources, EveryFileInTheFolderReads) {
    EXPECT_EQ(ch::checkPackagedResources(), "");
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto tmp =
        std::filesystem::temp_directory_path() / ("chres-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would otherwise mix its files into the
    // copy.
    std::filesystem::remove_all(tmp);
    // The faults below are made in this copy, so the packaged files themselves stay as they are.
    std::filesystem::copy(ch::packagedResourceDir(), tmp, std::filesystem::copy_options::recursive);
    ch::setPackagedResourceDir(tmp.string());
    EXPECT_EQ(ch::checkPackagedResources(), "");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // check reads it. No language list has to know the name: the file is checked because it lies
    // in the folder.
    std::ofstream(tmp / "DailyRewardData_Klingon.json") << R"([{"id": 1}])";
    EXPECT_NE(ch::checkPackagedResources().find("DailyRewardData_Klingon.json: DailyBonusData"),
              std::string::npos);
    // Each fault is taken away before the next one is made, so the folder holds one broken
    // document at a time.
    std::filesystem::remove(tmp / "DailyRewardData_Klingon.json");
    std::ofstream(tmp / "CashTiers.json", std::ios::trunc) << R"({"NeedCashList": []})";
    EXPECT_NE(ch::checkPackagedResources().find("CashTiers.json: CashTiers.NeedCashList"),
              std::string::npos);
    std::filesystem::remove(tmp / "CashTiers.json");
    EXPECT_NE(ch::checkPackagedResources().find("CashTiers.json: missing"), std::string::npos);
    // copy() refuses to overwrite by default; it works here because the file was removed just
    // above.
    std::filesystem::copy(std::filesystem::path(CH_SOURCE_DIR) / "resources/CashTiers.json",
                          tmp / "CashTiers.json");
    std::ofstream(tmp / "LocationData.json", std::ios::trunc) << R"({"code": 0})";
    EXPECT_NE(ch::checkPackagedResources().find("LocationData.json: RootData.data: missing"),
              std::string::npos);
    std::filesystem::remove(tmp / "LocationData.json");
    EXPECT_NE(ch::checkPackagedResources().find("LocationData.json: missing"), std::string::npos);
    // The setting goes back before the folder is deleted, so later tests do not look for documents
    // in a folder that is gone.
    ch::setPackagedResourceDir("");
    std::filesystem::remove_all(tmp);
}

TEST(PackagedResources, NamesStayInsideTheFolder) {
    EXPECT_FALSE(ch::readPackagedText("NoSuchResource"));
    // This path would lead back to an existing file if it were simply joined to the folder, so the
    // refusal has to come from the name and not from a missing file.
    EXPECT_FALSE(ch::readPackagedText("../resources/LocationData"));
    EXPECT_FALSE(ch::readPackagedText("/etc/passwd"));
    EXPECT_FALSE(ch::readPackagedText(""));
    // A folder that exists but has no such document gives nothing; there is no falling back to the
    // usual folder.
    ch::setPackagedResourceDir(CH_SOURCE_DIR "/tests");
    EXPECT_FALSE(ch::readPackagedText("LocationData"));
    ch::setPackagedResourceDir("");
    // Shows that the setting is restored for the tests that follow.
    EXPECT_TRUE(ch::readPackagedText("LocationData"));
}

// The packaged document as JSON, with the tuning record opened up for editing.
struct Document {
    Json root;
    Json init;
    std::string text() const {
        Json r = root;
        // A null init means that the case has put its own value into root, which must not be
        // overwritten. Otherwise the edited record replaces the text in root, so edits to init
        // count without the case packing them.
        if (!init.is_null()) r["data"]["init"] = init.dump();
        return r.dump();
    }
};

Document packagedDocument() {
    Document d;
    d.root = Json::parse(packaged("LocationData"));
    // root keeps its own init text as well; text() replaces it as long as init is not null.
    d.init = Json::parse(d.root["data"]["init"].get<std::string>());
    return d;
}

// One edit of a good document and the part of the error it must cause. A part is enough, so the
// message may say more around it.
struct Case {
    const char* name;
    std::function<void(Document&)> edit;
    const char* error;  // nullptr: readable
};

// Numbers travel as quoted texts, and an unquoted one is refused even in a field that may be
// absent altogether. For the bands, the error names the lowest board maximum from 5 upwards that
// no band holds: moving the start of the second band to 8 leaves 7 open, and moving the start of
// the last one to 100 leaves 26 open. Bands that merely end early are accepted, since the last
// band goes on holding.
TEST(ConfigDocument, StrictReading) {
    const std::vector<Case> cases = {
        {"unchanged", [](Document&) {}, nullptr},
        {"init as an object",
         [](Document& d) {
             // The object is put in place first and init set to null after it; otherwise text()
             // would write the string form over it.
             d.root["data"]["init"] = d.init;
             d.init = nullptr;
         },
         "ServerData.init: not a string"},
        {"init not JSON", [](Document& d) { d.init = nullptr, d.root["data"]["init"] = "{oops"; },
         "ServerData.init: Init: not a JSON document"},
        {"switch number unquoted", [](Document& d) { d.root["data"]["inter_freq"] = 60; },
         "ServerData.inter_freq: not a string"},
        {"tuning number unquoted", [](Document& d) { d.init["saw_price"] = 100; },
         "Init.saw_price: not a string"},
        {"unread field unquoted", [](Document& d) { d.root["data"]["ad_limit"] = 20; },
         "ServerData.ad_limit: not a string"},
        {"band number unquoted", [](Document& d) { d.init["numCreate"][0]["p"] = 0.5; },
         "Init.numCreate[0].p: not a string"},
        {"converted field missing", [](Document& d) { d.init.erase("interval"); },
         "Init.interval: missing"},
        {"switch missing", [](Document& d) { d.root["data"].erase("trial_MaxNum"); },
         "ServerData.trial_MaxNum: missing"},
        {"unread fields may be absent",
         [](Document& d) {
             // All of these may go because readConfigDocument does not insist on them, unlike
             // interval or trial_MaxNum in the cases above.
             d.root["data"].erase("inter_count");
             d.root["data"].erase("version");
             d.init.erase("shop");
             d.init.erase("spin_block_pro");
             d.root.erase("code");
             d.root.erase("msg");
         },
         nullptr},
        {"unknown keys are ignored", [](Document& d) { d.init["new_feature"] = 3; }, nullptr},
        {"data missing", [](Document& d) { d.init = nullptr, d.root.erase("data"); },
         "RootData.data: missing"},
        {"code and msg are not examined",
         [](Document& d) {
             d.root["code"] = "0";
             d.root["msg"] = nullptr;
         },
         nullptr},
        {"code as an object, msg as a number",
         [](Document& d) {
             d.root["code"] = Json::object();
             d.root["msg"] = 7;
         },
         nullptr},
        {"integer with a fraction", [](Document& d) { d.init["saw_price"] = "1.5"; },
         "Init.saw_price: \"1.5\" is not an integer"},
        {"integer with blanks around it", [](Document& d) { d.init["clock_price"] = " 80\t"; },
         nullptr},
        {"integer with a blank inside", [](Document& d) { d.init["clock_price"] = "8 0"; },
         "is not an integer"},
        {"decimal not a number", [](Document& d) { d.root["data"]["inter_delay"] = "soon"; },
         "ServerData.inter_delay: \"soon\" is not a number"},
        {"weight not a number", [](Document& d) { d.init["linkCreate"][1]["weight"][0] = "x"; },
         "Init.linkCreate[1].weight[0]"},
        {"gap between number bands", [](Document& d) { d.init["numCreate"][1]["min"] = "8"; },
         "Init.numCreate: no band for board maximum 7"},
        // Past the last band the last band holds.
        {"number bands end early", [](Document& d) { d.init["numCreate"][6]["max"] = "1000"; },
         nullptr},
        {"link bands end early", [](Document& d) { d.init["linkCreate"][3]["max"] = "30"; },
         nullptr},
        {"bands end below 25",
         [](Document& d) {
             // The higher index goes first; erasing 5 first would move the last band down to 5 and
             // leave no index 6.
             d.init["numCreate"].erase(6);
             d.init["numCreate"].erase(5);
         },
         nullptr},
        {"a band past the end lies beyond a gap",
         [](Document& d) { d.init["numCreate"][6]["min"] = "100"; },
         "Init.numCreate: no band for board maximum 26"},
        {"no number bands", [](Document& d) { d.init["numCreate"] = Json::array(); },
         "Init.numCreate: no band for board maximum 5"},
        {"bands start at the lowest starting maximum",
         [](Document& d) {
             // Both lists now begin exactly at 5, the lowest maximum that needs a band. The next
             // case begins numCreate at 6 and is refused at 5.
             d.init["numCreate"][0]["min"] = "5";
             d.init["linkCreate"][0]["min"] = "5";
         },
         nullptr},
        {"no band for the lowest starting maximum",
         [](Document& d) { d.init["numCreate"][0]["min"] = "6"; },
         "Init.numCreate: no band for board maximum 5"},
        {"band with one number", [](Document& d) { d.init["numCreate"][0]["m"] = "4"; },
         "leaves fewer than two numbers at board maximum 5"},
        {"six check-in days", [](Document& d) { d.init["checkin"].erase(6); },
         "Init.checkin: 6 days instead of 7"},
        {"seven wheel sectors", [](Document& d) { d.init["spin"].erase(0); },
         "Init.spin: 7 sectors instead of 8"},
        {"wheel picture out of range", [](Document& d) { d.init["spin"][2]["img"] = "11"; },
         "Init.spin[2].img"},
        {"cash bands not rising", [](Document& d) { d.init["cash_group"][2]["max"] = "5000"; },
         "Init.cash_group[2].max: bands must rise"},
        {"countdown of zero", [](Document& d) { d.init["interval"] = "0"; },
         "Init.interval: must be above 0"},
        {"unreadable init_us is left out", [](Document& d) { d.root["data"]["init_us"] = "[]"; },
         nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh document, so edits do not add up.
        Document d = packagedDocument();
        c.edit(d);
        auto doc = readConfigDocument(d.text());
        if (!c.error) {
            EXPECT_TRUE(doc) << c.name << ": " << doc.error;
            // A readable case has no error text to compare, and the search below needs one.
            continue;
        }
        EXPECT_FALSE(doc) << c.name;
        EXPECT_NE(doc.error.find(c.error), std::string::npos)
            << c.name << ": got \"" << doc.error << "\"";
    }
}

// Three of these, null, [] and the quoted text, are valid JSON, so parsing alone is not enough:
// the root has to be an object.
TEST(ConfigDocument, NotADocumentAtAll) {
    for (const char* text : {"", "null", "[]", "\"text\"", "{\"data\":{}} trailing", "{"}) {
        EXPECT_FALSE(readConfigDocument(text)) << text;
    }
}

TEST(ConfigDocument, InitUsIsReadWhenPresent) {
    Document d = packagedDocument();
    // The second record is a full copy with one value changed. It is kept beside init and does not
    // replace it: interval is 12 in one and still 10 in the other.
    Json us = d.init;
    us["interval"] = "12";
    d.root["data"]["init_us"] = us.dump();
    auto doc = readConfigDocument(d.text());
    ASSERT_TRUE(doc) << doc.error;
    ASSERT_TRUE(doc->init_us);
    EXPECT_EQ(doc->init_us->interval, "12");
    EXPECT_EQ(doc->init.interval, "10");
    // Without the key there is no second record, and the document is still readable.
    EXPECT_FALSE(readConfigDocument(packaged("LocationData"))->init_us);
}

// Records are compared, not texts, so a writer is free in spacing and key order but may not lose
// or change a field that the comparison covers. A field added to a record needs both its reader
// and its writer to pass here.
TEST(ConfigDocument, WrittenDocumentReadsBackEqual) {
    auto doc = readConfigDocument(packaged("LocationData"));
    ASSERT_TRUE(doc);
    auto again = readConfigDocument(writeRootData(doc->root));
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(*again, *doc);
    auto init = readInit(writeInit(doc->init));
    ASSERT_TRUE(init) << init.error;
    EXPECT_EQ(*init, doc->init);
    auto shop = readPackageList(packaged("ShopData"));
    EXPECT_EQ(*readPackageList(writePackageList(*shop)), *shop);
    auto tasks = readDailyBonusList(packaged("DailyRewardData_Chinese"));
    EXPECT_EQ(*readDailyBonusList(writeDailyBonusList(*tasks)), *tasks);
}

TEST(ConfigBands, TheFirstBandThatHoldsTheMaximumAndPastTheEndTheHighest) {
    auto band = [](const char* lo, const char* hi) { return linkCreate{lo, hi, {}}; };
    // Band 2 overlaps the two before it, band 3 has its ends the wrong way round and band 4 has no
    // numbers, so none of the three may ever be chosen.
    const std::vector<linkCreate> bands = {band("5", "10"), band("11", "40"), band("8", "20"),
                                           band("41", "30"), band("x", "y")};
    struct Case {
        int boardMax;
        int band;  // -1: none
    };
    // 4 lies below every band and gets none. 10 lies in bands 0 and 2, and the first one wins. 41
    // and 100000 lie past the end, so they get band 1, whose 40 is the highest end among the
    // usable bands.
    for (Case c : {Case{4, -1}, {5, 0}, {10, 0}, {11, 1}, {40, 1}, {41, 1}, {100000, 1}}) {
        const linkCreate* b = bandFor(bands, c.boardMax);
        // The distance from the start of the list turns the pointer into an index.
        EXPECT_EQ(b ? b - bands.data() : -1, c.band) << c.boardMax;
    }
    EXPECT_EQ(bandFor(std::vector<linkCreate>{}, 9), nullptr);
}

TEST(ConfigDocument, SizeAndNestingAreLimitedBeforeParsing) {
    // The brackets are balanced, so the depth, one more than allowed, is what gets reported.
    const std::string deep =
        std::string(kMaxDocumentDepth + 1, '[') + std::string(kMaxDocumentDepth + 1, ']');
    EXPECT_NE(readConfigDocument(deep).error.find("nested deeper than"), std::string::npos);
    // Unclosed braces are no valid JSON, yet the answer is the depth error: nesting is judged
    // before syntax.
    EXPECT_NE(readServerUserData(std::string(100000, '{')).error.find("nested deeper"),
              std::string::npos);
    // Brackets inside texts do not count.
    const std::string inText = R"({"code":0,"data":5,"msg":")" + std::string(100, '[') + "\"}";
    EXPECT_EQ(readServerUserData(inText)->data, 5);
    // Blanks after a document are valid JSON, so nothing but the size can be at fault here.
    const std::string big = packaged("LocationData") + std::string(ch::kMaxReplyBytes, ' ');
    EXPECT_NE(readConfigDocument(big).error.find("larger than"), std::string::npos);
}

TEST(ConfigNumbers, IntegerAndDecimalTexts) {
    // i is what parseConfigInt must give and d what parseConfigDecimal must give; an empty value
    // means that the text is refused.
    struct N {
        const char* text;
        std::optional<int> i;
        std::optional<double> d;
    };
    // Blanks are allowed around a number but not inside it. A point or an exponent rules out an
    // integer even when the value is whole, as in 5. or 1e3. Hexadecimal, nan and inf are refused
    // although common C conversions take them. 2147483648 is one past the range of int and only a
    // decimal, while 1e999 is past the range of double and neither. The lowest int is written as a
    // subtraction because 2147483648 itself is no int literal.
    const std::vector<N> table = {
        {"0", 0, 0.0},
        {"42", 42, 42.0},
        {"-7", -7, -7.0},
        {"+3", 3, 3.0},
        {"0.5", {}, 0.5},
        {".5", {}, 0.5},
        {"5.", {}, 5.0},
        {"1e3", {}, 1000.0},
        {"-2.5E-1", {}, -0.25},
        {"", {}, {}},
        {"-", {}, {}},
        {"1 ", 1, 1.0},
        {" \t1\r\n", 1, 1.0},
        {" -2.5 ", {}, -2.5},
        {"1 2", {}, {}},
        {"- 1", {}, {}},
        {" ", {}, {}},
        {"0x10", {}, {}},
        {"1e", {}, {}},
        {"nan", {}, {}},
        {"inf", {}, {}},
        {"1e999", {}, {}},
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", {}, 2147483648.0},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"99999999999999999999", {}, 1e20},
    };
    for (const N& n : table) {
        EXPECT_EQ(parseConfigInt(n.text), n.i) << n.text;
        EXPECT_EQ(parseConfigDecimal(n.text), n.d) << n.text;
    }
}

TEST(LoginReply, DataIsThePlayerId) {
    // A whole number is taken as the id, and a reply without data gives 0. A quoted number or one
    // with a fraction makes the whole reply unreadable.
    EXPECT_EQ(readServerUserData(R"({"code":0,"msg":"ok","data":123456})")->data, 123456);
    EXPECT_EQ(readServerUserData(R"({"code":0,"msg":"no id"})")->data, 0);
    EXPECT_FALSE(readServerUserData(R"({"code":0,"data":"123"})"));
    // code and msg are not examined, whatever they hold.
    EXPECT_EQ(readServerUserData(R"({"code":0,"msg":null,"data":7})")->data, 7);
    EXPECT_EQ(readServerUserData(R"({"code":"ok","msg":[1],"data":8})")->data, 8);
    EXPECT_FALSE(readServerUserData(R"({"data":1.5})"));
    EXPECT_FALSE(readServerUserData("<html>busy</html>"));
    // This is 2^53 + 1, which a double cannot hold, so a writer that went through a double would
    // change it.
    auto reply = readServerUserData(R"({"code":200,"data":9007199254740993})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*readServerUserData(writeServerUserData(*reply)), *reply);
}

TEST(PackageList, CategoriesAndPictureSizes) {
    // The smallest package that is accepted; each variant below changes one value in it.
    const char* good = R"([{"category":"theme","id":"a","goldPrice":"1","goldPriceDiff":"0",
                            "fragPrice":"2","jigsawNum":"3"}])";
    EXPECT_TRUE(readPackageList(good));
    std::string noSize = good;
    // The quoted 3 occurs once, as jigsawNum. With 1 in its place the list is refused.
    noSize.replace(noSize.find("\"3\""), 3, "\"1\"");
    EXPECT_FALSE(readPackageList(noSize));
    std::string otherKind = good;
    otherKind.replace(otherKind.find("theme"), 5, "skins");
    EXPECT_FALSE(readPackageList(otherKind));
    // One package as a bare object is no list, even though it is valid JSON.
    EXPECT_FALSE(readPackageList(R"({"category":"theme"})"));
}

}  // namespace
