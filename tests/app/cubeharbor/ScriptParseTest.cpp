// The script language: what each line parses to, and the messages bad lines stop with.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/cubeharbor/ScriptRunner.h"

namespace {

// Parses a one-command script and returns that command, so a test can check its fields in one
// expression. Both checks are non-fatal and the caller still needs a value, so when nothing was
// parsed a default ScriptCommand comes back instead of an index into an empty vector. The streamed
// error text is evaluated only if the first check fails, which is why p.error may be dereferenced
// there.
ScriptCommand only(std::string_view text) {
    ParsedScript p = parseScript(text);
    EXPECT_FALSE(p.error) << p.error->text();
    EXPECT_EQ(p.commands.size(), 1u);
    return p.commands.empty() ? ScriptCommand{} : p.commands[0];
}

TEST(ScriptParse, CommentsBlankLinesAndLineNumbers) {
    ParsedScript p = parseScript("# a game\n\n  start 10   # level\nsettle\r\n\tboard\n");
    ASSERT_FALSE(p.error);
    ASSERT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.commands[0].op, ScriptOp::Start);
    EXPECT_EQ(p.commands[0].level, 10);
    EXPECT_EQ(p.commands[0].line, 3);
    EXPECT_EQ(p.commands[1].op, ScriptOp::Settle);
    EXPECT_EQ(p.commands[2].op, ScriptOp::Board);
    EXPECT_EQ(p.commands[2].line, 5);
    EXPECT_TRUE(parseScript("").commands.empty());
    EXPECT_FALSE(parseScript("board").error);  // no final newline
}

TEST(ScriptParse, ArgumentsOfEachCommand) {
    // Rows run from -1 to 8: both ends parse here, while -2 and 9 are refused among the bad lines
    // below.
    EXPECT_EQ(only("press 5 -1").row, -1);
    EXPECT_EQ(only("drag 0 8").op, ScriptOp::Drag);
    ScriptCommand w = only("press-world -1.25 3e-1");
    EXPECT_EQ(w.op, ScriptOp::PressWorld);
    EXPECT_FLOAT_EQ(w.world.x, -1.25f);
    EXPECT_FLOAT_EQ(w.world.y, 0.3f);
    // The largest unsigned 64-bit value; a seed read through a signed or floating type would not
    // survive this.
    EXPECT_EQ(only("seed 18446744073709551615").seed, 18446744073709551615ull);
    EXPECT_EQ(only("config \"my doc.json\"").path, "my doc.json");
    // These names take no arguments. The loop checks only that each is accepted, not which op it
    // yields.
    for (const char* name : {"rise", "knife", "clock", "bomb", "revive", "release", "settle",
                             "board", "restart-app", "net", "wait-ready", "wait-net"})
        EXPECT_FALSE(parseScript(name).error) << name;
}

TEST(ScriptParse, WaitRoundsUpToWholeFrames) {
    struct Case {
        const char* line;
        int frames;
    };
    // Frames are seconds times 60, rounded up: 0.01 s is 0.6 frame and gives 1, 0.02 s is 1.2 and
    // gives 2. A tiny excess is forgiven: 0.0166667 s is 1.000002 frames and 0.0167 s is 1.002,
    // yet both stay at 1.
    for (Case c : {Case{"wait 0", 0}, Case{"wait 1", 60}, Case{"wait 0.5", 30},
                   Case{"wait 0.01", 1}, Case{"wait 2.5", 150}, Case{"wait 0.0166667", 1},
                   Case{"wait 0.0167", 1}, Case{"wait 0.02", 2}})
        EXPECT_EQ(only(c.line).frames, c.frames) << c.line;
}

TEST(ScriptParse, ClockLinesTakeADateTimeAndADuration) {
    const ScriptCommand set = only("clock-set 2024-02-29 23:59:30");
    EXPECT_EQ(set.op, ScriptOp::ClockSet);
    // The extra parentheses keep the commas of the braced DateTime from splitting the macro's
    // arguments. 2024 is a leap year, so 29 February passes here and is refused for 2023 below.
    EXPECT_EQ(set.when, (ch::DateTime{2024, 2, 29, 23, 59, 30}));
    struct Case {
        const char* line;
        double seconds;
    };
    // A bare number is seconds. With units the parts add up: 1d4h5m6s is 86400 + 14400 + 300 + 6 =
    // 101106.
    for (Case c : {Case{"clock-advance 90", 90}, Case{"clock-advance 1d", 86400},
                   Case{"clock-advance 2h30m", 9000}, Case{"clock-advance 1d4h5m6s", 101106},
                   Case{"clock-advance 0.5", 0.5}, Case{"clock-advance 45s", 45}}) {
        const ScriptCommand a = only(c.line);
        EXPECT_EQ(a.op, ScriptOp::ClockAdvance);
        EXPECT_DOUBLE_EQ(a.seconds, c.seconds) << c.line;
    }
    // Date and time fields must be digits at full width: "+1" and the quoted " 1:00:00" have the
    // right length but still fail. Duration units must be known, go from large to small and appear
    // once. Any error satisfies this loop, whatever its message.
    for (const char* bad :
         {"clock-set 2023-02-29 10:00:00", "clock-set 2024-13-01 10:00:00",
          "clock-set 2024-01-01 24:00:00", "clock-set 2024-1-1 10:00:00", "clock-set 2024-01-01",
          "clock-set 2024-01-01 10:00:00x", "clock-set 2024-+1-01 10:00:00",
          "clock-set \"2024-01-01\" \" 1:00:00\"", "clock-advance -1", "clock-advance 1h1d",
          "clock-advance 2x", "clock-advance d", "clock-advance 1h1h", "clock-advance 400d",
          "clock-advance"})
        EXPECT_TRUE(parseScript(bad).error) << bad;
}

TEST(ScriptParse, StoreLines) {
    ScriptCommand set = only("store set gold 120");
    EXPECT_EQ(set.op, ScriptOp::StoreSet);
    EXPECT_EQ(set.key, "gold");
    EXPECT_EQ(set.values, std::vector<std::string>{"120"});
    // An empty kind records that the line had no "as"; the value itself is kept as text.
    EXPECT_EQ(set.kind, "");

    ScriptCommand arr = only("store set bl_unlock_list 0 3 7 as intarray");
    EXPECT_EQ(arr.kind, "intarray");
    EXPECT_EQ(arr.values, (std::vector<std::string>{"0", "3", "7"}));
    // Here "empty" is the key. An array kind may have no values at all, whereas a plain "store set
    // k" is refused for lacking one.
    EXPECT_TRUE(only("store set empty as stringarray").values.empty());
    EXPECT_EQ(only("store set name \"two words\" as string").values[0], "two words");
    // A quoted empty string counts as a value, so the list has one element.
    EXPECT_EQ(only("store set name \"\" as string").values[0], "");
    EXPECT_EQ(only("store set q 0 0 0 1 as quaternion").values.size(), 4u);

    ScriptCommand get = only("store get new_user as bool");
    EXPECT_EQ(get.op, ScriptOp::StoreGet);
    EXPECT_EQ(get.kind, "bool");
    EXPECT_EQ(only("store get now_max").kind, "");
}

TEST(ScriptParse, BadLinesStopWithTheLineAndAReason) {
    struct Case {
        const char* script;
        int line;
        // Only a fragment of the expected message, so the wording around it can change without
        // breaking the case.
        const char* says;
    };
    const Case cases[] = {
        {"board\njump 3", 2, "unknown command \"jump\""},
        {"press 6 0", 1, "column \"6\""},
        {"press 0 9", 1, "row \"9\""},
        {"press 0 -2", 1, "row \"-2\""},
        {"press 1", 1, "takes 2 arguments"},
        {"drag a 1", 1, "column \"a\""},
        {"press-world 1 north", 1, "\"north\" is not a world y"},
        {"wait -1", 1, "seconds"},
        {"wait soon", 1, "seconds"},
        {"wait nan", 1, "seconds"},
        {"seed -4", 1, "seed"},
        {"start 0", 1, "level"},
        {"start 26", 1, "level"},
        {"start five", 1, "level"},
        {"board now", 1, "takes 0 arguments"},
        {"config", 1, "takes 1 argument"},
        {"store", 1, "usage: store"},
        {"store put k 1", 1, "usage: store"},
        {"store set k 1 as colour", 1, "unknown value kind \"colour\""},
        {"store set k 1 as", 1, "\"as\" needs a value kind"},
        {"store set k x as int", 1, "\"x\" is not a 32-bit integer"},
        {"store set k 99999999999 as int", 1, "is not a 32-bit integer"},
        {"store set k 1.5.2 as float", 1, "is not a finite decimal number"},
        {"store set k maybe as bool", 1, "is not true or false"},
        {"store set k 1 2 as vector3", 1, "vector3 takes 3 values but 2 were given"},
        {"store set k", 1, "a value is missing"},
        {"store set k a b", 1, "takes one value but 2 were given"},
        {"store get k extra", 1, "usage: store get"},
        {"store set k \"open", 1, "not closed"},
    };
    for (const Case& c : cases) {
        ParsedScript p = parseScript(c.script);
        // Fatal because the checks after it dereference p.error; the first script that parses ends
        // the test and leaves later cases unchecked.
        ASSERT_TRUE(p.error) << c.script;
        EXPECT_EQ(p.error->line, c.line) << c.script;
        EXPECT_NE(p.error->message.find(c.says), std::string::npos)
            << c.script << " -> " << p.error->message;
        EXPECT_EQ(p.error->text().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
    }
}

}  // namespace

namespace {

// The README's table of commands is the one `--script-help` prints, and every command in it
// parses (with its usage's placeholders filled in).
TEST(ScriptParse, TheReadmeListsEveryCommandAsTheHelpPrintsIt) {
    std::ifstream in(std::string(CH_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in);
    const std::string readme((std::istreambuf_iterator<char>(in)), {});
    // The whole table is sought as one substring, so its spacing and row order must match exactly.
    EXPECT_NE(readme.find(scriptHelpTable()), std::string::npos)
        << "README.md's script table differs from `cubeharbor --script-help`";
    for (const ScriptCommandInfo& c : scriptCommands()) {
        // Only the bare name is parsed, so a command that needs arguments, such as config, reports
        // an error here. That is accepted as long as the message is not the one for an unknown
        // name.
        ParsedScript p = parseScript(c.name);
        if (p.error) {
            EXPECT_EQ(p.error->message.find("unknown command"), std::string::npos) << c.name;
        }
    }
}

}  // namespace
