/*
 * Turns a board view into one line of JSON text for scripted runs. The ordered JSON type keeps
 * keys in the order they are added, so reordering the assignments changes the output.
 */
#include "app/cubeharbor/BoardJson.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/scene/Game.h"
#include "board/Location.h"

std::string boardJson(const BoardView& view) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json cubes = nlohmann::ordered_json::array();
    for (const CubeView& c : view.cubes) {
        nlohmann::ordered_json markers = nlohmann::ordered_json::array();
        if (c.gold) markers.push_back("gold");
        if (c.puzzle) markers.push_back("puzzle");
        if (c.cash) markers.push_back("cash");
        if (c.key) markers.push_back("key");
        // A braced list of key and value pairs becomes a JSON object, whereas the two plain
        // strings of a link below become an array.
        cubes.push_back({{"loc", c.loc}, {"n", c.n}, {"markers", markers}});
    }
    out["cubes"] = cubes;
    nlohmann::ordered_json links = nlohmann::ordered_json::array();
    for (const std::string& link : view.links) {
        // A link whose text does not parse is left out instead of ending the export.
        if (auto ends = board::parseLink(link)) links.push_back({ends->first, ends->second});
    }
    out["links"] = links;
    out["held"] = view.held;
    out["nowMax"] = view.nowMax;
    out["maxNumberCount"] = view.maxNumberCount;
    out["score"] = view.score;
    out["combo"] = view.combo;
    // The float's shortest text, so 9.5f prints as 9.5 and not as its double expansion.
    out["nowTime"] = std::stod(fmt::format("{}", view.nowTime));
    out["isTimeStart"] = view.isTimeStart;
    out["isPause"] = view.isPause;
    out["gameOver"] = view.gameOver;
    return out.dump();
}
