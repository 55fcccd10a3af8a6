// The shop played by the script runner as the program plays a script: pieces earned for a
// video in the shop, then a reward redeemed with the account typed into both fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/cubeharbor/GameHost.h"
#include "app/cubeharbor/ScriptRunner.h"
#include "platform/ads/LocalAdService.h"
#include "storage/MemoryStore.h"

namespace {

// Runs a whole shop visit as script text and judges it by what the runner prints. The text is
// parsed into commands, ScriptRunner carries them out against a GameHost on a memory store, and
// the output is read back as one JSON object per line. The checks go by position in that output,
// so adding, removing or moving a printing command in the script shifts the indexes below.
TEST(ShopScript, APlayerEarnsPiecesAndRedeemsAReward) {
    const char* script =
        "store set new_user true as bool\n"
        "store set RobloxGuide true as bool\n"
        "store set cash_number 1250 as int\n"
        "frames 150\n"
        "tap HomePanel/ShopButton\n"
        "frames 60\n"
        "tap CharacterBtn\n"
        "tap Character1/RobloxTwoRewardWeight/ClaimBtn\n"
        "frames 40\n"
        "node GetFragmentsPanel/Window/FragmentText\n"
        "tap GetFragmentsPanel/Window/ClaimBtn\n"
        "ad watch\n"
        "frames 60\n"
        "store get 2001 as int\n"
        "node Character1/RobloxTwoRewardWeight/ClaimBtn\n"
        "tap RewardBtn\n"
        "tap Reward2/RobloxRewardWeidget/ClaimBtn\n"
        "frames 40\n"
        "type OneInputField harbor_fan\n"
        "type TwoInputField harbor_fan\n"
        "tap ClimeBtn\n"
        "frames 60\n"
        "node NewTaskPanel/Window/TaskContentText\n"
        "tap NewTaskPanel/Window/Button\n"
        "frames 40\n"
        "store get cash_number as int\n"
        "store get RobloxRewardState1002 as string\n"
        "store get payout_requests as string\n";
    const ParsedScript parsed = parseScript(script);
    ASSERT_FALSE(parsed.error) << parsed.error->text();
    ch::MemoryStore store;
    GameHostOptions options;
    options.seed = 3;
    options.makeAdService = ch::localAdServiceMaker({});
    std::ostringstream out;
    {
        // The host lives in its own block, so it is finished and destroyed before the output is
        // read, and before the store it refers to.
        GameHost host(store, std::move(options));
        const std::optional<ScriptError> error = ScriptRunner(host, out).run(parsed.commands);
        ASSERT_FALSE(error) << error->text();
        host.finish();
    }
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Only the three node and four store get commands print, which makes seven lines, in script
    // order; the taps, waits, typing and store set commands add none.
    ASSERT_EQ(lines.size(), 7u) << out.str();
    const std::string offered = lines[0]["text"];  // "+N"
    // The label reads "+N", so the sign is cut off before the number is compared with the saved
    // pieces.
    EXPECT_EQ(lines[1]["value"], std::stoi(offered.substr(1)));
    EXPECT_GT(lines[1]["value"].get<int>(), 0);
    EXPECT_EQ(lines[2]["interactable"], false);  // cooling down
    EXPECT_EQ(lines[3]["text"], "Merge 200 cubes");
    EXPECT_EQ(lines[4]["value"], 750);
    EXPECT_EQ(lines[5]["value"], "Withdraw");
    // The queue is saved as a string that itself holds JSON, hence the second parse.
    const nlohmann::json queued = nlohmann::json::parse(lines[6]["value"].get<std::string>());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]["kind"], "shop");
    EXPECT_EQ(queued[0]["tier"], 1002);
    EXPECT_EQ(queued[0]["account"], "harbor_fan");
}

}  // namespace
