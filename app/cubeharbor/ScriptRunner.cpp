/*
 * Turns script text into commands and plays them on a host. parseScript splits the text into
 * lines, tokenize splits a line into words, and the command table picks the parser that checks the
 * words and fills a ScriptCommand, so a faulty line is found before anything is played.
 * ScriptRunner::run then hands the commands one by one to play(), which calls the host and writes
 * JSON answers to out_. pointer_ carries the finger's last screen position from one command to the
 * next, so a drag or release depends on what came before it.
 */
#include "app/cubeharbor/ScriptRunner.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/FromChars.h"
#include "kinds/CubeNumbers.h"
#include "storage/KeyValueStore.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

namespace {

using ch::Vec2;

// When error is set, words holds just what was split before the fault and is not to be used.
struct Tokens {
    std::vector<std::string> words;
    std::optional<std::string> error;
};

// Words split at blanks; "double quotes" keep blanks and may be empty; '#' outside quotes
// ends the line.
Tokens tokenize(std::string_view line) {
    Tokens t;
    std::string word;
    // inWord is kept apart from the text of the word so that "" still counts: its text is empty,
    // yet a word has begun and is added to the list.
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes a backslash escapes only a quote or another backslash; before any other
        // character it stays as it is. So "a\"b" gives a"b, while "a\b" keeps its backslash.
        // Blanks and '#' are plain text here. A closing quote does not end the word, so x"y z" is
        // the single word xy z.
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size() &&
                       (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else {
                word += c;
            }
            continue;
        }
        // This also cuts a word short: in rise#now the word rise is already gathered and is added
        // after the loop.
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            // The clear below is needed after the move, since a moved-from string may hold
            // anything.
            if (inWord) t.words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '"') {
            quoted = true;
        } else {
            word += c;
        }
    }
    if (quoted) {
        t.error = "a quoted value is not closed";
        return t;
    }
    if (inWord) t.words.push_back(std::move(word));
    return t;
}

// The whole text has to be a number: "12x", " 12" and "+12" fail, and so does a value too large
// for the type, which from_chars reports as an error. The callers check the range and only then
// narrow to int.
bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Reading into an unsigned type makes from_chars refuse a minus sign, so "-1" fails and does not
// wrap to a huge seed.
bool parseUnsigned(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// The last test turns away infinities and NaN, which would slip past range checks: a comparison
// with NaN is false, so "below 0 or above the limit" would not catch it.
bool parseDecimal(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = ch::fromChars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// The JSON number of a stored float: its shortest text, so 0.1f prints as 0.1.
nlohmann::json floatJson(float f) {
    // Widening the float directly would print 0.1f as 0.10000000149011612. Going through the short
    // text gives the double nearest to 0.1, which prints as 0.1.
    return std::stod(fmt::format("{}", f));
}

using Words = std::vector<std::string>;
// Parses a command's arguments into c; returns the error message or nothing. The command
// name is w[0].
using CommandParser = std::optional<std::string> (*)(const Words& w, ScriptCommand& c);

// The count has to match exactly, with the command name in w[0] left out of it. Parsers call this
// before they touch w[1] or w[2], so those indexes are then known to exist.
std::optional<std::string> argCount(const Words& w, size_t n, std::string_view usage) {
    const size_t args = w.size() - 1;
    if (args == n) return std::nullopt;
    return fmt::format("{} takes {} argument{} (usage: {})", w[0], n, n == 1 ? "" : "s", usage);
}

// A command with no arguments that only names its operation.
template <ScriptOp Op>
std::optional<std::string> bare(const Words& w, ScriptCommand& c) {
    // The operation is a template argument so that each one gets a function of its own that fits
    // the plain pointer in the command table.
    c.op = Op;
    return argCount(w, 0, w[0]);
}

std::optional<std::string> parseStore(const Words& w, ScriptCommand& c) {
    const size_t args = w.size() - 1;
    if (args < 2 || (w[1] != "set" && w[1] != "get"))
        return std::string("usage: store set KEY VALUE... [as KIND] | store get KEY [as KIND]");
    const bool set = w[1] == "set";
    c.op = set ? ScriptOp::StoreSet : ScriptOp::StoreGet;
    c.key = w[2];
    if (c.key.empty()) return std::string("the store key is empty");
    // At least two arguments were checked above, so w has three words or more and this start is in
    // range; the list may be empty.
    std::vector<std::string> rest(w.begin() + 3, w.end());
    // The last but one word decides: "store set k 1 2 as intarray" leaves 1 and 2 as values and
    // intarray as the kind. Quotes are gone by now, so a quoted "as" in that place is read as the
    // marker too.
    if (rest.size() >= 2 && rest[rest.size() - 2] == "as") {
        c.kind = rest.back();
        rest.resize(rest.size() - 2);
        const auto& kinds = storeValueKinds();
        if (std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end())
            return fmt::format("unknown value kind \"{}\" (kinds: {})", c.kind,
                               fmt::join(kinds, ", "));
    } else if (!rest.empty() && rest.back() == "as") {
        return std::string("\"as\" needs a value kind after it");
    }
    if (!set) {
        if (!rest.empty()) return std::string("usage: store get KEY [as KIND]");
        return std::nullopt;
    }
    // Taken only after the kind words have been cut off, so "as" and the kind are not stored as
    // values.
    c.values = std::move(rest);
    // Checked now with the same writer the run uses, on a scratch store, so a bad value
    // stops the script before anything is played.
    ch::MemoryStore scratch;
    SaveDataManger save{scratch};
    std::string error;
    if (!StoreValueText::write(save, c.key, storeKind(c.kind), c.values, error)) return error;
    return std::nullopt;
}

// The skill's name travels in key, which play() passes on to the host.
std::optional<std::string> parseGuide(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::GuideTap;
    if (auto e = argCount(w, 1, "guide knife|clock")) return e;
    if (w[1] != "knife" && w[1] != "clock")
        return fmt::format("\"{}\" has no guide (knife or clock)", w[1]);
    c.key = w[1];
    return std::nullopt;
}

std::optional<std::string> parseScreens(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Screens;
    if (auto e = argCount(w, 1, "screens on|off")) return e;
    if (w[1] != "on" && w[1] != "off") return std::string("usage: screens on|off");
    c.key = w[1];
    return std::nullopt;
}

std::optional<std::string> parseConfig(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Config;
    if (auto e = argCount(w, 1, "config FILE")) return e;
    c.path = w[1];
    return std::nullopt;
}

std::optional<std::string> parseSeed(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Seed;
    if (auto e = argCount(w, 1, "seed N")) return e;
    if (!parseUnsigned(w[1], c.seed))
        return fmt::format("the seed \"{}\" is not a whole number from 0 up", w[1]);
    return std::nullopt;
}

std::optional<std::string> parseStart(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Start;
    if (auto e = argCount(w, 1, "start LEVEL")) return e;
    // Read as a wide number and checked before the cast, so a large value is refused and does not
    // wrap into the valid range.
    long long level = 0;
    if (!parseInt(w[1], level) || level < kLowestNumber || level > kHighestNumber)
        return fmt::format("the level \"{}\" is not a number from 1 to 25", w[1]);
    c.level = static_cast<int>(level);
    return std::nullopt;
}

// Serves both press and drag; the command's own name picks the operation. Columns run from 0 to 5
// and rows from -1, the incoming row below the board, to 8.
std::optional<std::string> parseCell(const Words& w, ScriptCommand& c) {
    c.op = w[0] == "press" ? ScriptOp::Press : ScriptOp::Drag;
    if (auto e = argCount(w, 2, w[0] + " COL ROW")) return e;
    long long col = 0, row = 0;
    if (!parseInt(w[1], col) || col < 0 || col > 5)
        return fmt::format("the column \"{}\" is not 0 to 5", w[1]);
    if (!parseInt(w[2], row) || row < -1 || row > 8)
        return fmt::format("the row \"{}\" is not -1 to 8", w[2]);
    c.col = static_cast<int>(col);
    c.row = static_cast<int>(row);
    return std::nullopt;
}

// The limit of 1000 either way keeps the values well within what a float can hold with a useful
// fraction.
std::optional<std::string> parseWorldPoint(const Words& w, ScriptCommand& c) {
    c.op = w[0] == "press-world" ? ScriptOp::PressWorld : ScriptOp::DragWorld;
    if (auto e = argCount(w, 2, w[0] + " X Y")) return e;
    double x = 0, y = 0;
    if (!parseDecimal(w[1], x) || std::fabs(x) > 1000)
        return fmt::format("\"{}\" is not a world x", w[1]);
    if (!parseDecimal(w[2], y) || std::fabs(y) > 1000)
        return fmt::format("\"{}\" is not a world y", w[2]);
    c.world = {static_cast<float>(x), static_cast<float>(y)};
    return std::nullopt;
}

// The one command that works with no argument as well as with some, so it counts for itself and
// does not use argCount. A wrong count or an unknown second word gives the usage text.
std::optional<std::string> parseAd(const Words& w, ScriptCommand& c) {
    const size_t args = w.size() - 1;
    if (args == 0) {
        c.op = ScriptOp::Ad;
        return std::nullopt;
    }
    const std::string usage = "usage: ad | ad watch | ad close-early | ad fill RATE";
    if (w[1] == "watch" || w[1] == "close-early") {
        c.op = w[1] == "watch" ? ScriptOp::AdWatch : ScriptOp::AdCloseEarly;
        if (args != 1) return usage;
        return std::nullopt;
    }
    if (w[1] == "fill") {
        c.op = ScriptOp::AdFill;
        if (args != 2) return usage;
        if (!parseDecimal(w[2], c.rate) || c.rate < 0 || c.rate > 1)
            return fmt::format("the fill rate \"{}\" is not a number from 0 to 1", w[2]);
        return std::nullopt;
    }
    return usage;
}

// The host compares the path with the ends of full node paths at name boundaries, so it has to
// begin and end with a name and not with a slash.
std::optional<std::string> parseNodePath(const Words& w, ScriptCommand& c) {
    c.op = w[0] == "tap" ? ScriptOp::Tap : ScriptOp::NodeInfo;
    if (auto e = argCount(w, 1, w[0] + " PATH")) return e;
    if (w[1].empty() || w[1].front() == '/' || w[1].back() == '/')
        return fmt::format("\"{}\" is not a node path", w[1]);
    c.nodePath = w[1];
    return std::nullopt;
}

// The panel's name travels in nodePath. It is not checked here, because the list of pop-ups is
// known only to a running game.
std::optional<std::string> parseShow(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Show;
    if (auto e = argCount(w, 1, "show PANEL")) return e;
    c.nodePath = w[1];
    return std::nullopt;
}

std::optional<std::string> parseScreenshot(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Screenshot;
    if (auto e = argCount(w, 1, "screenshot FILE.png")) return e;
    // The length is tested first because size() - 4 would wrap on a shorter text. Five characters
    // at least means that ".png" alone is refused, and the ending has to be in small letters.
    if (w[1].size() < 5 || w[1].substr(w[1].size() - 4) != ".png")
        return fmt::format("the screenshot \"{}\" is not a .png file", w[1]);
    c.path = w[1];
    return std::nullopt;
}

// The upper limit is one day at 60 frames a second: 60 * 86400 = 5184000. Zero is allowed and
// plays nothing.
std::optional<std::string> parseFrames(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Frames;
    if (auto e = argCount(w, 1, "frames N")) return e;
    long long n = 0;
    if (!parseInt(w[1], n) || n < 0 || n > 60 * 86400)
        return fmt::format("\"{}\" is not a number of frames from 0 to 5184000", w[1]);
    c.frames = static_cast<int>(n);
    return std::nullopt;
}

std::optional<std::string> parseWait(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::Wait;
    if (auto e = argCount(w, 1, "wait SECONDS")) return e;
    double seconds = 0;
    // A day of virtual time is far more than any script needs.
    if (!parseDecimal(w[1], seconds) || seconds < 0 || seconds > 86400)
        return fmt::format("\"{}\" is not a number of seconds from 0 to 86400", w[1]);
    // Whole frames, at least the time asked (a hundredth of a frame of slack, so 0.0167 is one
    // frame).
    c.frames = static_cast<int>(std::ceil(seconds * 60.0 - 0.01));
    return std::nullopt;
}

// "YYYY-MM-DD HH:MM:SS" as two words, every field in range.
std::optional<std::string> parseClockSet(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::ClockSet;
    if (auto e = argCount(w, 2, "clock-set YYYY-MM-DD HH:MM:SS")) return e;
    // The two words are joined again so that one pattern can check the digits and the marks
    // between them by position.
    const std::string text = w[1] + " " + w[2];
    const std::string pattern = "dddd-dd-dd dd:dd:dd";
    // The length is compared first, and the loop stops at the first mismatch, so neither text is
    // read past its end.
    bool shaped = text.size() == pattern.size();
    for (size_t i = 0; shaped && i < text.size(); ++i)
        shaped = pattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == pattern[i];
    if (!shaped) return fmt::format("\"{}\" is not a date-time YYYY-MM-DD HH:MM:SS", text);
    // stoi cannot throw here: the pattern has shown that each of these places holds digits, at
    // most four of them.
    const auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2),
              sec = num(17, 2);
    // The month is checked before it is passed to daysInMonth, which the order of the tests
    // guarantees. Digits carry no sign, so hours, minutes and seconds need only an upper limit.
    // 2023-02-29 has the right shape but fails on the day.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > ch::DateTime::daysInMonth(y, mo) || h > 23 ||
        mi > 59 || sec > 59)
        return fmt::format("\"{}\" is not a date-time of the calendar", text);
    c.when = ch::DateTime{y, mo, d, h, mi, sec};
    return std::nullopt;
}

// A duration: a number of seconds, or whole numbers with units, largest first ("1d",
// "2h30m", "90s").
std::optional<std::string> parseClockAdvance(const Words& w, ScriptCommand& c) {
    c.op = ScriptOp::ClockAdvance;
    if (auto e = argCount(w, 1, "clock-advance DURATION")) return e;
    const std::string& t = w[1];
    const std::string bad =
        fmt::format("\"{}\" is not a duration (seconds, or like 1d, 2h30m, 45s)", t);
    // A year is more than any script needs, and keeps the sum far from overflow.
    constexpr double kMost = 366.0 * 86400;
    // A plain number is tried first and may have a fraction. "1d" does not pass as one, since
    // parseDecimal wants the whole text used, and goes on to the units below.
    if (parseDecimal(t, c.seconds)) {
        if (c.seconds < 0 || c.seconds > kMost) return bad;
        return std::nullopt;
    }
    const std::string units = "dhms";
    // In the same order as the letters in units, so one index serves both.
    const double scale[] = {86400, 3600, 60, 1};
    double total = 0;
    size_t i = 0, lastUnit = 0;
    bool any = false;
    // Each round reads digits and one unit letter. For "2h30m" the first round adds 2 * 3600 =
    // 7200 and the second 30 * 60 = 1800, which makes 9000 seconds.
    while (i < t.size()) {
        size_t j = i;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
        // Refuses a letter without digits, digits without a letter at the end, and more than nine
        // digits.
        if (j == i || j == t.size() || j - i > 9) return bad;
        const size_t u = units.find(t[j]);
        // The unit's place has to rise from round to round, so "30m2h" and "1h1h" are refused; the
        // first unit may be any of the four.
        if (u == std::string::npos || (any && u < lastUnit) || (any && u == lastUnit)) return bad;
        total += std::stod(t.substr(i, j - i)) * scale[u];
        lastUnit = u;
        any = true;
        i = j + 1;
    }
    // An empty text never enters the loop, so any is still false and it is refused here.
    if (!any || total > kMost) return bad;
    c.seconds = total;
    return std::nullopt;
}

// Keeps a command's help text beside its parser, so that both come from one row of the table.
struct CommandEntry {
    ScriptCommandInfo info;
    CommandParser parse;
};

// Every command of the script language, in the order the help lists them.
const std::vector<CommandEntry>& commandTable() {
    // Built once, on the first call. A new row is enough for parsing and for the help, but its
    // operation also needs a case in ScriptRunner::play.
    static const std::vector<CommandEntry> table{
        {{"store", "store set KEY VALUE... [as KIND], store get KEY [as KIND]",
          "a stored value (kinds as in `cubeharbor-prefs`)"},
         parseStore},
        {{"config", "config FILE", "play with this configuration document"}, parseConfig},
        {{"seed", "seed N", "play with this random seed"}, parseSeed},
        {{"start", "start LEVEL",
          "a new game with starting maximum LEVEL (1 to 25; the level choice offers 5, 10 and "
          "15), countdown running"},
         parseStart},
        {{"rise", "rise", "the up button (no payment)"}, bare<ScriptOp::Rise>},
        {{"knife", "knife", "the knife's effect (no payment)"}, bare<ScriptOp::Knife>},
        {{"clock", "clock", "the clock's effect (no payment)"}, bare<ScriptOp::Clock>},
        {{"bomb", "bomb", "the bomb's effect (no payment)"}, bare<ScriptOp::Bomb>},
        {{"revive", "revive", "a revive (no payment)"}, bare<ScriptOp::Revive>},
        {{"press", "press COL ROW", "the finger down on a cell (row -1: the incoming row)"},
         parseCell},
        {{"drag", "drag COL ROW", "the finger moved to a cell"}, parseCell},
        {{"release", "release", "the finger up"}, bare<ScriptOp::Release>},
        {{"press-world", "press-world X Y", "the finger down at a world point"}, parseWorldPoint},
        {{"drag-world", "drag-world X Y", "the finger moved to a world point"}, parseWorldPoint},
        {{"wait", "wait SECONDS", "advance time"}, parseWait},
        {{"settle", "settle", "advance until the board is at rest (at most 60 s)"},
         bare<ScriptOp::Settle>},
        {{"board", "board",
          "the board as JSON: cubes, links, held group, maximum, score, combo, clock"},
         bare<ScriptOp::Board>},
        {{"restart-app", "restart-app", "commit the store and relaunch the game on it"},
         bare<ScriptOp::RestartApp>},
        {{"guide", "guide knife|clock",
          "tap the skill's guide pop-up: the free first use, and the countdown resumes"},
         parseGuide},
        {{"screens", "screens on|off",
          "from now on the bare board (as the simulator plays it) or the game with its screens"},
         parseScreens},
        {{"net", "net", "the back end's state as JSON"}, bare<ScriptOp::Net>},
        {{"wait-ready", "wait-ready", "wait until the game is configured"},
         bare<ScriptOp::WaitReady>},
        {{"wait-net", "wait-net", "wait until no request is in flight"}, bare<ScriptOp::WaitNet>},
        {{"ad", "ad, ad watch, ad close-early, ad fill RATE",
          "the local ad service as JSON; press the ad card's close after its countdown (the "
          "reward) or at once; the share of ad loads that fill from now on (0..1)"},
         parseAd},
        {{"tap", "tap PATH",
          "press and release on the one active node whose path ends with PATH "
          "(`HomePanel/PlayButton`)"},
         parseNodePath},
        {{"node", "node PATH", "the node as JSON: `exists`, `active`, `text`, `interactable`"},
         parseNodePath},
        {{"show", "show PANEL",
          "open a pop-up the way the game does, by its name (`RatePanel`, `PausePanel`, "
          "`New_Skill_Clock`, ...; `MergeRewardPanel` shows a 25 with 50 gold), or a bubble "
          "(`CashBubble`, `BoomBubble`)"},
         parseShow},
        {{"frames", "frames N", "advance N frames"}, parseFrames},
        {{"screenshot", "screenshot FILE.png", "render the current frame off-screen (450 x 800)"},
         parseScreenshot},
        {{"clock-set", "clock-set YYYY-MM-DD HH:MM:SS",
          "the game's local date and time jump there, then run on with the virtual clock (kept "
          "by `restart-app`)"},
         parseClockSet},
        {{"clock-advance", "clock-advance DURATION",
          "the game's local date and time move on (seconds, or `1d`, `2h30m`, `45s`) without "
          "playing the frames between"},
         parseClockAdvance},
    };
    return table;
}

// Parses one non-empty line; returns the error message or nothing.
std::optional<std::string> parseLine(const Words& w, ScriptCommand& c) {
    // Names have to match exactly, capitals included. parseScript has already skipped lines
    // without words, so w[0] exists.
    for (const CommandEntry& e : commandTable())
        if (e.info.name == w[0]) return e.parse(w, c);
    return fmt::format("unknown command \"{}\"", w[0]);
}

}  // namespace

std::vector<ScriptCommandInfo> scriptCommands() {
    std::vector<ScriptCommandInfo> out;
    for (const CommandEntry& e : commandTable()) out.push_back(e.info);
    return out;
}

// A usage text may hold several forms joined by a comma and a blank, and each gets its own pair of
// backticks. For "ad, ad watch" (12 characters) the first form ends at 2, the next starts at 4 and
// ends at 12, and the step to 14 ends the loop.
std::string scriptHelpTable() {
    std::string out = "| Command | Effect |\n|---|---|\n";
    for (const ScriptCommandInfo& c : scriptCommands()) {
        std::string usage;
        for (size_t i = 0; i <= c.usage.size();) {
            const size_t j = std::min(c.usage.find(", ", i), c.usage.size());
            usage += (usage.empty() ? "`" : ", `") + c.usage.substr(i, j - i) + "`";
            i = j + 2;
        }
        out += fmt::format("| {} | {} |\n", usage, c.effect);
    }
    return out;
}

std::string ScriptError::text() const {
    return line > 0 ? fmt::format("line {}: {}", line, message) : message;
}

// parseStore accepts exactly these names and lists them in its error. A name added here also needs
// a branch in storeGet, whose last branch takes whatever is left as a quaternion.
const std::vector<std::string>& storeValueKinds() {
    static const std::vector<std::string> kinds{"int",      "float",      "string",      "bool",
                                                "intarray", "floatarray", "stringarray", "vector2",
                                                "vector3",  "quaternion"};
    return kinds;
}

// No name means Raw. An unknown name would become Raw as well, but parseStore has refused it
// before it gets here.
ValueKind storeKind(const std::string& name) {
    return name.empty() ? ValueKind::Raw : StoreValueText::parseKind(name).value_or(ValueKind::Raw);
}

bool isArrayKind(std::string_view kind) {
    return kind == "intarray" || kind == "floatarray" || kind == "stringarray";
}

// Stops at the first faulty line; the commands before it stay in the result, so a caller has to
// look at error before playing them.
ParsedScript parseScript(std::string_view text) {
    ParsedScript out;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        // Without a further newline find gives npos, and min turns that into the end of the text.
        // In "rise\nboard" the lines end at 4 and 10, and 10 is the size, so the second is the
        // last.
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        Tokens t = tokenize(line);
        if (t.error) {
            out.error = ScriptError{lineNo, *t.error};
            return out;
        }
        if (t.words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand c;
        // Kept so that a failure while playing can name its line too.
        c.line = lineNo;
        if (auto e = parseLine(t.words, c)) {
            out.error = ScriptError{lineNo, *e};
            return out;
        }
        out.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return out;
}

// The first failing command ends the run, and what earlier ones did stays done. Output is flushed
// after each command, so a reader sees an answer before the next, perhaps long, command starts.
std::optional<ScriptError> ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
        if (auto e = play(c)) return ScriptError{c.line, *e};
        out_.flush();
    }
    return std::nullopt;
}

void ScriptRunner::ticks(int frames) {
    for (int i = 0; i < frames; ++i) host_.tick();
}

// Moves the finger in even steps with one frame each, so the game sees a path and not a jump. A
// distance of 2.5 steps becomes three moves, at one third, two thirds and the target. A drag to
// the same place still sends one move. The extra frames at the end give the board time to follow.
void ScriptRunner::dragTo(Vec2 target) {
    const Vec2 from = pointer_;
    const float distance = (target - from).length();
    const int steps = std::max(1, static_cast<int>(std::ceil(distance / kDragStepPixels)));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // The last move uses the target itself, so rounding cannot leave the finger slightly
        // beside it. The others are reckoned from the fixed start, so errors do not add up.
        pointer_ = i == steps ? target : from + (target - from) * t;
        host_.pointerMove(pointer_);
        host_.tick();
    }
    ticks(kDragSettleFrames);
}

// Gives an error message or nothing. The parsers have checked the ranges, so the values are passed
// on as they are.
std::optional<std::string> ScriptRunner::play(const ScriptCommand& c) {
    switch (c.op) {
        case ScriptOp::StoreSet:
            return storeSet(c);
        case ScriptOp::StoreGet:
            return storeGet(c);
        case ScriptOp::Config:
            return host_.useConfig(c.path);
        case ScriptOp::Seed:
            host_.useSeed(c.seed);
            return std::nullopt;
        case ScriptOp::Start:
            return host_.start(c.level);
        case ScriptOp::Rise:
            host_.rise();
            return std::nullopt;
        case ScriptOp::Knife:
            host_.knife();
            return std::nullopt;
        case ScriptOp::Clock:
            host_.clock();
            return std::nullopt;
        case ScriptOp::Bomb:
            host_.bomb();
            return std::nullopt;
        case ScriptOp::Revive:
            host_.revive();
            return std::nullopt;
        case ScriptOp::Screens:
            return host_.useScreens(c.key == "on");
        case ScriptOp::GuideTap:
            host_.tapSkillGuide(c.key);
            return std::nullopt;
        case ScriptOp::Press:
        case ScriptOp::Drag: {
            const std::optional<Vec2> at = host_.cellScreenPoint(c.col, c.row);
            if (!at) return std::string("the board is not built yet (start a game first)");
            // A drag sends no press of its own. It starts at pointer_, so a press has to come
            // first for the finger to be holding something.
            if (c.op == ScriptOp::Drag) {
                dragTo(*at);
                return std::nullopt;
            }
            // Stored before the press because a later drag starts from here and a later release
            // lifts here.
            pointer_ = *at;
            host_.pointerDown(pointer_);
            host_.tick();
            return std::nullopt;
        }
        case ScriptOp::PressWorld:
            pointer_ = host_.worldToScreen(c.world);
            host_.pointerDown(pointer_);
            host_.tick();
            return std::nullopt;
        case ScriptOp::DragWorld:
            dragTo(host_.worldToScreen(c.world));
            return std::nullopt;
        case ScriptOp::Release:
            host_.pointerUp(pointer_);
            host_.tick();
            return std::nullopt;
        case ScriptOp::Wait:
        case ScriptOp::Frames:
            ticks(c.frames);
            return std::nullopt;
        // Press and release get a frame each, so the game handles them in separate frames.
        // pointer_ moves along and stays on the node afterwards.
        case ScriptOp::Tap: {
            std::string error;
            const std::optional<Vec2> at = host_.nodeScreenPoint(c.nodePath, error);
            if (!at) return error;
            pointer_ = *at;
            host_.pointerDown(pointer_);
            host_.tick();
            host_.pointerUp(pointer_);
            host_.tick();
            return std::nullopt;
        }
        case ScriptOp::NodeInfo: {
            const std::optional<std::string> line = host_.nodeJson(c.nodePath);
            if (!line) return std::string("node is not available in this build");
            out_ << *line << '\n';
            return std::nullopt;
        }
        case ScriptOp::Show: {
            auto e = host_.show(c.nodePath);
            // One frame lets the game act on the opening before the next command looks at it;
            // after an error no time passes.
            if (!e) host_.tick();
            return e;
        }
        case ScriptOp::Screenshot:
            return host_.screenshot(c.path);
        case ScriptOp::ClockSet:
            return host_.setClock(c.when);
        case ScriptOp::ClockAdvance:
            return host_.advanceClock(c.seconds);
        // Reaching the limit is not an error, unlike in wait-ready and wait-net, so the script
        // goes on with a board that may still be moving.
        case ScriptOp::Settle: {
            const int limit = static_cast<int>(std::lround(kSettleLimitSeconds * 60));
            for (int i = 0; i < limit && !host_.settled(); ++i) host_.tick();
            return std::nullopt;
        }
        case ScriptOp::Board:
            out_ << host_.boardJson() << '\n';
            return std::nullopt;
        case ScriptOp::RestartApp:
            host_.restartApp();
            return std::nullopt;
        case ScriptOp::Net: {
            const std::optional<std::string> line = host_.netJson();
            if (!line) return std::string("net is not available in this build");
            out_ << *line << '\n';
            return std::nullopt;
        }
        case ScriptOp::WaitReady: {
            // This asks whether the host can tell at all, not whether the game is ready: the
            // optional is tested here and its value in the loop.
            if (!host_.ready()) return std::string("wait-ready is not available in this build");
            const int limit = static_cast<int>(std::lround(kReadyLimitSeconds * 60));
            for (int i = 0; i < limit && !host_.ready().value_or(true); ++i) host_.tick();
            // Asked once more after the loop, because the loop ends in the same way for a ready
            // game and for the limit.
            if (!host_.ready().value_or(true))
                return fmt::format("the game was not ready after {} s", kReadyLimitSeconds);
            return std::nullopt;
        }
        case ScriptOp::WaitNet: {
            // As with wait-ready, an empty answer means that the host cannot tell, while false
            // means that requests are still open.
            if (!host_.netIdle()) return std::string("wait-net is not available in this build");
            const int limit = static_cast<int>(std::lround(kNetLimitSeconds * 60));
            for (int i = 0; i < limit && !host_.netIdle().value_or(true); ++i) host_.tick();
            if (!host_.netIdle().value_or(true))
                return fmt::format("requests were still in flight after {} s", kNetLimitSeconds);
            return std::nullopt;
        }
        case ScriptOp::Ad: {
            const std::optional<ScriptAdView> v = host_.ad();
            if (!v) return std::string("ads are not available in this build");
            out_ << adJson(*v) << '\n';
            return std::nullopt;
        }
        case ScriptOp::AdWatch:
            return closeAd(true);
        case ScriptOp::AdCloseEarly:
            return closeAd(false);
        case ScriptOp::AdFill:
            if (!host_.setAdFill(c.rate)) return std::string("ads are not available in this build");
            return std::nullopt;
    }
    // Reached only by an operation that has no case above.
    return std::string("unhandled command");
}

std::string ScriptRunner::adJson(const ScriptAdView& v) const {
    nlohmann::json line;
    line["loaded"] = {{"rewarded", v.rewardedLoaded}, {"interstitial", v.interstitialLoaded}};
    line["onScreen"] = v.onScreen;
    // Kind and placement are null without an ad on screen, so the keys are present in both cases.
    line["kind"] = v.onScreen ? nlohmann::json(v.kind) : nlohmann::json(nullptr);
    line["placement"] = v.onScreen ? nlohmann::json(v.placement) : nlohmann::json(nullptr);
    // Rounded up to hundredths, so 4.321 prints as 4.33 and 0.001 as 0.01; a zero means that the
    // countdown has really run out.
    line["secondsLeft"] = std::ceil(v.secondsLeft * 100) / 100;
    line["shows"] = {{"rewarded", v.rewardedShows}, {"interstitial", v.interstitialShows}};
    return line.dump();
}

// Presses the card's close button like a finger, after its countdown when watching, and
// waits for the game's answer (the reward, or the video shown again).
std::optional<std::string> ScriptRunner::closeAd(bool watch) {
    std::optional<ScriptAdView> v = host_.ad();
    if (!v) return std::string("ads are not available in this build");
    if (!v->onScreen) return std::string("no ad is on screen");
    const int limit = static_cast<int>(std::lround(kAdLimitSeconds * 60));
    // Without watch the loop does not run at all and the button is pressed at once. The view is a
    // copy, so it is fetched again after each frame to see the countdown move.
    for (int i = 0; watch && i < limit && v->onScreen && v->secondsLeft > 0; ++i) {
        host_.tick();
        v = host_.ad();
    }
    if (!v->onScreen) return std::string("the ad closed before its countdown ran");
    if (!v->closeButton) return std::string("the ad has no close button");
    // The same press and release as a tap, at the position from the view, with a frame after each.
    pointer_ = *v->closeButton;
    host_.pointerDown(pointer_);
    host_.tick();
    host_.pointerUp(pointer_);
    host_.tick();
    // The same ad still counts as open only if its placement and the total of shows are both
    // unchanged. When the game shows a video again at the same placement, the total has gone up by
    // one, and that is no failure to close.
    if (host_.ad()->onScreen && host_.ad()->placement == v->placement &&
        host_.ad()->rewardedShows + host_.ad()->interstitialShows ==
            v->rewardedShows + v->interstitialShows)
        return std::string("the close button did not close the ad");
    // Gives the game time to settle a pending reward. It stops at the same limit as the countdown,
    // without an error.
    for (int i = 0; i < limit && host_.ad()->rewardPending; ++i) host_.tick();
    host_.tick();  // the app's return from the ad
    return std::nullopt;
}

// Writes straight to the host's store without asking for a game, so values set before the first
// game command are there when it is built. Values that do not fit the kind come back as an error
// message.
std::optional<std::string> ScriptRunner::storeSet(const ScriptCommand& c) {
    SaveDataManger save{host_.store()};
    std::string error;
    if (!StoreValueText::write(save, c.key, storeKind(c.kind), c.values, error)) return error;
    return std::nullopt;
}

// With a kind, the value is read through the same typed getters as SaveDataManger offers the game;
// without one, the stored slot is shown as it is.
std::optional<std::string> ScriptRunner::storeGet(const ScriptCommand& c) {
    SaveDataManger save{host_.store()};
    nlohmann::json line;
    line["key"] = c.key;
    const std::string& k = c.kind;
    nlohmann::json value;
    if (k.empty()) {
        // The raw slot, whatever it holds.
        line["kind"] = nullptr;
        // When no slot has the key, kind and value both stay null, which sets a missing key apart
        // from a stored 0 or an empty text.
        for (const ch::Slot& s : host_.store().slots()) {
            if (s.key != c.key) continue;
            switch (s.kind) {
                case ch::SlotKind::Int:
                    line["kind"] = "int";
                    value = s.i;
                    break;
                case ch::SlotKind::Float:
                    line["kind"] = "float";
                    value = floatJson(s.f);
                    break;
                case ch::SlotKind::String:
                    line["kind"] = "string";
                    value = s.s;
                    break;
            }
        }
    } else {
        // The kind asked for is printed back, whatever the slot really holds.
        line["kind"] = k;
        if (k == "int") {
            value = save.GetInt(c.key);
        } else if (k == "float") {
            value = floatJson(save.GetFloat(c.key));
        } else if (k == "string") {
            value = save.GetString(c.key);
        } else if (k == "bool") {
            value = save.GetBool(c.key);
        } else if (k == "intarray") {
            value = save.GetIntArray(c.key);
        } else if (k == "stringarray") {
            value = save.GetStringArray(c.key);
        } else {
            // The kinds made of floats all end up in one list, so a vector2 of 0.5 and 2 prints as
            // [0.5,2.0] and a quaternion as x, y, z, w.
            std::vector<float> fs;
            if (k == "floatarray") {
                fs = save.GetFloatArray(c.key);
            } else if (k == "vector2") {
                const Vec2 p = save.GetVector2(c.key);
                fs = {p.x, p.y};
            } else if (k == "vector3") {
                const ch::Vec3 p = save.GetVector3(c.key);
                fs = {p.x, p.y, p.z};
            } else {
                const Quaternion q = save.GetQuaternion(c.key);
                fs = {q.x, q.y, q.z, q.w};
            }
            // Made an array explicitly, because a fresh JSON value is null and an empty float
            // array would otherwise print as null and not as [].
            value = nlohmann::json::array();
            for (float f : fs) value.push_back(floatJson(f));
        }
    }
    line["value"] = value;
    out_ << line.dump() << '\n';
    return std::nullopt;
}
