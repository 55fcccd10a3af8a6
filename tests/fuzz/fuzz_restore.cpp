// A store of mutated board keys (lines as cubeharbor-prefs dump prints them: key, kind and
// value separated by tabs) under a game that restores its saved board: no crash, no hang,
// and the board at rest keeps the board's rules whatever the save held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/scene/Game.h"
#include "app/sim/Invariants.h"
#include "engine/Log.h"
#include "storage/MemoryStore.h"

namespace {

std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

void load(std::string_view text, ch::MemoryStore& store) {
    int lines = 0;
    while (!text.empty() && lines++ < 4000) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) continue;
        const size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) continue;
        const std::string key(line.substr(0, tab1));
        const std::string_view kind = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string value = unescape(line.substr(tab2 + 1));
        if (kind == "int")
            store.setInt(key, static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)));
        else if (kind == "float")
            store.setFloat(key, std::strtof(value.c_str(), nullptr));
        else
            store.setString(key, value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ch::Log::setSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ch::MemoryStore store;
    load(std::string_view(reinterpret_cast<const char*>(data), size), store);
    Game game(&store, 1);
    if (!game.ready()) std::abort();
    game.startLevel(5);
    game.tapToPlay();
    game.settle(20);
    if (!game.isSettled()) return 0;  // still falling or merging: nothing to judge yet
    const BoardView board = game.board();
    if (board.gameOver) return 0;
    const std::vector<std::string> broken = checkRestingBoard(board, nullptr);
    for (const std::string& rule : broken) std::fprintf(stderr, "broken rule: %s\n", rule.c_str());
    if (!broken.empty()) std::abort();
    return 0;
}
