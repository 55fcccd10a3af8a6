// The attribution file and the desktop device facts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/attribution/FileAttribution.h"
#include "platform/device/DesktopDevice.h"
#include "tests/server/ServerProcess.h"

namespace {

// Writes two events through FileAttribution and reads the file back line by line, then checks how
// a locale string splits into a language name and a country code.
TEST(FileAttribution, OneJsonLinePerEventWithParametersInOrder) {
    ch::server::testing::TempDir dir;
    ch::FileAttribution file(dir.file(ch::FileAttribution::kFileName));
    file.track({"money_change", "tok1", {{"id", "gold"}, {"value", "-5"}, {"type", "金币"}}});
    file.track({"open", "", {}});
    std::ifstream in(file.path());
    std::string first, second, rest;
    std::getline(in, first);
    std::getline(in, second);
    // The failed third read shows that there is one line per event; an event without a token or
    // parameters still writes both keys, as "" and {}.
    EXPECT_FALSE(std::getline(in, rest));
    EXPECT_EQ(
        first,
        R"({"kind":"money_change","token":"tok1","params":{"id":"gold","value":"-5","type":"金币"}})");
    EXPECT_EQ(second, R"({"kind":"open","token":"","params":{}})");
}

TEST(DesktopDevice, LanguageAndCountryFromTheLocale) {
    struct C {
        const char* locale;
        const char* language;
        const char* country;
    };
    // An encoding or @ suffix is cut off. A country that is not two letters is left empty without
    // losing the language, so pt_BRX still gives Portuguese.
    for (const C& c :
         {C{"zh_CN.UTF-8", "Chinese", "CN"}, C{"en_US", "English", "US"},
          C{"de_DE@euro", "German", "DE"}, C{"fr", "French", ""}, C{"C.UTF-8", "Unknown", ""},
          C{"", "Unknown", ""}, C{"pt_BRX", "Portuguese", ""}}) {
        std::string language, country;
        ch::localeFacts(c.locale, language, country);
        EXPECT_EQ(language, c.language) << c.locale;
        EXPECT_EQ(country, c.country) << c.locale;
    }
    EXPECT_EQ(ch::desktopDeviceFacts("3.1").platform, "other");
    EXPECT_EQ(ch::desktopDeviceFacts("3.1").appVersion, "3.1");
}

}  // namespace
