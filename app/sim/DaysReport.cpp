/*
 * Packs a player's days into compact JSON and back, and turns them into the figures of a report.
 * Everything reported goes through flat, which names each amount: totals have plain names,
 * breakdowns have a dot, as in "gold_earned.check_in". meansJson averages these figures over
 * players for daysJson, while dayFigures keeps one value per game so that two runs can be compared
 * once alignDayFigures has given them the same keys. The sorting in both places depends on the
 * dot.
 */
#include "app/sim/DaysReport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/sim/Simulator.h"
#include "app/sim/Stats.h"

using nlohmann::ordered_json;

namespace {

double rounded(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

using Amounts = std::map<std::string, int>;

// Starts as an explicit object so that an empty map is written as {} and not as null.
ordered_json amountsJson(const Amounts& a) {
    ordered_json j = ordered_json::object();
    for (const auto& [k, v] : a) j[k] = v;
    return j;
}
Amounts amountsOf(const ordered_json& j) {
    Amounts a;
    for (const auto& [k, v] : j.items()) a[k] = v.get<int>();
    return a;
}
int sum(const Amounts& a) {
    int s = 0;
    for (const auto& [k, v] : a) s += v;
    return s;
}
void add(Amounts& to, const Amounts& from) {
    for (const auto& [k, v] : from) to[k] += v;
}

// A day (or the days summed) as flat figures: totals first, then by source, sink, placement.
std::vector<std::pair<std::string, double>> flat(const DayTally& d) {
    // The nine totals are present even when 0, but a breakdown appears only for names in the day's
    // maps. Callers therefore meet different key sets from different players and must treat a
    // missing key as 0.
    std::vector<std::pair<std::string, double>> f;
    f.emplace_back("gold_earned", sum(d.goldIn));
    f.emplace_back("gold_spent", sum(d.goldOut));
    f.emplace_back("cash_earned", sum(d.cashIn));
    f.emplace_back("cash_spent", sum(d.cashOut));
    int videos = 0;
    for (const auto& [k, v] : d.videos) videos += v;
    f.emplace_back("videos", videos);
    f.emplace_back("interstitials", d.interstitials);
    f.emplace_back("skills", d.skills);
    f.emplace_back("revives", d.revives);
    f.emplace_back("games", d.games);
    for (const auto& [k, v] : d.goldIn) f.emplace_back("gold_earned." + k, v);
    for (const auto& [k, v] : d.goldOut) f.emplace_back("gold_spent." + k, v);
    for (const auto& [k, v] : d.cashIn) f.emplace_back("cash_earned." + k, v);
    for (const auto& [k, v] : d.cashOut) f.emplace_back("cash_spent." + k, v);
    for (const auto& [k, v] : d.videos) f.emplace_back("videos." + k, v);
    return f;
}

DayTally summed(const PlayerDays& p) {
    DayTally t;
    for (const DayTally& d : p.days) {
        add(t.goldIn, d.goldIn);
        add(t.goldOut, d.goldOut);
        add(t.cashIn, d.cashIn);
        add(t.cashOut, d.cashOut);
        add(t.videos, d.videos);
        t.interstitials += d.interstitials;
        t.skills += d.skills;
        t.revives += d.revives;
        t.games += d.games;
        // Balances are overwritten, not added: days ending with 100, 250 and 180 gold give 180,
        // the balance after the last day.
        t.gold = d.gold;
        t.cash = d.cash;
    }
    return t;
}

// The players' mean of each figure, in first-seen order made stable by sorting the
// breakdowns (the totals lead).
ordered_json meansJson(const std::vector<DayTally>& tallies, bool balances) {
    std::vector<std::string> order;
    std::map<std::string, double> total;
    for (const DayTally& d : tallies)
        for (const auto& [k, v] : flat(d)) {
            // Collects every key that at least one tally has; a tally without it adds nothing to
            // the total.
            if (!total.count(k)) order.push_back(k);
            total[k] += v;
        }
    // Moves the dotted names behind the totals. The sort must be stable, or the totals would lose
    // the order flat gave them.
    std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        return (a.find('.') != std::string::npos) < (b.find('.') != std::string::npos);
    });
    // Sorts only the dotted tail by name, so the order does not depend on which player met a
    // source first.
    std::sort(std::find_if(order.begin(), order.end(),
                           [](const std::string& k) { return k.find('.') != std::string::npos; }),
              order.end());
    // Divides by all tallies, also those without the key: if one of two players earned 30 from a
    // source and the other never met it, the mean is 15. The 1 avoids dividing by zero when there
    // are none.
    const double n = tallies.empty() ? 1 : static_cast<double>(tallies.size());
    ordered_json j;
    for (const std::string& k : order) j[k] = rounded(total[k] / n);
    // flat leaves the balances out, so they are averaged here.
    if (balances) {
        double gold = 0, cash = 0;
        for (const DayTally& d : tallies) {
            gold += d.gold;
            cash += d.cash;
        }
        j["gold_balance"] = rounded(gold / n);
        j["cash_balance"] = rounded(cash / n);
    }
    return j;
}

}  // namespace

// Days and the "m" figures are written as bare arrays without names, so position is the only key.
// decodeDays reads the same positions by number: a field added, removed or moved here must change
// there too.
ordered_json encodeDays(const PlayerDays& p) {
    ordered_json days = ordered_json::array();
    for (const DayTally& d : p.days)
        days.push_back({amountsJson(d.goldIn), amountsJson(d.goldOut), amountsJson(d.cashIn),
                        amountsJson(d.cashOut), amountsJson(d.videos), d.interstitials, d.skills,
                        d.revives, d.games, d.gold, d.cash});
    return {
        {"days", days},
        {"tiers", p.tierDay},
        {"m", {p.moves, p.bestMax, p.bestScore, p.playedSeconds, p.merges, p.rises, p.cashCubes}}};
}

// Expects exactly what encodeDays wrote and checks nothing first. Items 0 to 4 of a day are the
// amount maps, 5 to 8 the counts, 9 and 10 the balances.
PlayerDays decodeDays(const ordered_json& j) {
    PlayerDays p;
    for (const auto& d : j["days"]) {
        DayTally t;
        t.goldIn = amountsOf(d[0]);
        t.goldOut = amountsOf(d[1]);
        t.cashIn = amountsOf(d[2]);
        t.cashOut = amountsOf(d[3]);
        t.videos = amountsOf(d[4]);
        t.interstitials = d[5].get<int>();
        t.skills = d[6].get<int>();
        t.revives = d[7].get<int>();
        t.games = d[8].get<int>();
        t.gold = d[9].get<int>();
        t.cash = d[10].get<int>();
        p.days.push_back(t);
    }
    p.tierDay = j["tiers"].get<std::vector<int>>();
    p.moves = j["m"][0].get<int>();
    p.bestMax = j["m"][1].get<int>();
    p.bestScore = j["m"][2].get<int>();
    p.playedSeconds = j["m"][3].get<double>();
    p.merges = j["m"][4].get<int>();
    p.rises = j["m"][5].get<int>();
    p.cashCubes = j["m"][6].get<int>();
    return p;
}

ordered_json daysJson(const SimResult& result) {
    // These point into result.games, so they hold only while result is alive and unchanged. Games
    // without days are left out of every figure below.
    std::vector<const PlayerDays*> players;
    for (const GameFigures& g : result.games)
        if (g.days) players.push_back(&*g.days);
    // The longest player sets the number of days and tiers; the loops below check each player's
    // own length before indexing.
    size_t dayCount = 0, tiers = 0;
    for (const PlayerDays* p : players) {
        dayCount = std::max(dayCount, p->days.size());
        tiers = std::max(tiers, p->tierDay.size());
    }
    ordered_json j;
    j["players"] = players.size();
    ordered_json perDay = ordered_json::array();
    for (size_t d = 0; d < dayCount; ++d) {
        std::vector<DayTally> tallies;
        // A player with fewer days drops out of the later means and does not count as 0 there.
        for (const PlayerDays* p : players)
            if (d < p->days.size()) tallies.push_back(p->days[d]);
        ordered_json one;
        one["day"] = d + 1;
        one.update(meansJson(tallies, true));
        perDay.push_back(one);
    }
    j["per_day"] = perDay;
    std::vector<DayTally> totals;
    for (const PlayerDays* p : players) totals.push_back(summed(*p));
    // The balances here are the mean of the players' last days, since summed keeps only the last
    // one.
    j["total"] = meansJson(totals, true);
    // Each tier: the share of players who could withdraw it by the end of each day.
    ordered_json tierList = ordered_json::array();
    for (size_t t = 0; t < tiers; ++t) {
        ordered_json byDay = ordered_json::array();
        std::vector<double> reached;
        // Cumulative: with three players reaching a tier on day 2, on day 5 and never (0), five
        // days give 0, 0.333, 0.333, 0.333, 0.667.
        for (size_t d = 1; d <= dayCount; ++d) {
            int n = 0;
            for (const PlayerDays* p : players)
                if (t < p->tierDay.size() && p->tierDay[t] > 0 &&
                    static_cast<size_t>(p->tierDay[t]) <= d)
                    ++n;
            byDay.push_back(players.empty() ? 0 : rounded(double(n) / players.size()));
        }
        // The median covers only players who reached the tier; the 0 for never would pull it down.
        // If nobody did, median_day is null.
        for (const PlayerDays* p : players)
            if (t < p->tierDay.size() && p->tierDay[t] > 0) reached.push_back(p->tierDay[t]);
        ordered_json one;
        one["tier"] = t + 1;
        one["reached_by_day"] = byDay;
        one["median_day"] =
            reached.empty() ? ordered_json() : ordered_json(percentile(reached, 0.5));
        tierList.push_back(one);
    }
    j["withdrawal_tiers"] = tierList;
    return j;
}

// Each figure's vector has one slot per game of the run, and slot i belongs to game i. Slots start
// at 0 and stay so for a game without days or without that source: a figure first seen in the last
// of three games becomes {0, 0, v}.
std::vector<std::pair<std::string, std::vector<double>>> dayFigures(const SimResult& result) {
    std::vector<std::pair<std::string, std::vector<double>>> out;
    // Where each key stands in out, which itself keeps first-seen order.
    std::map<std::string, size_t> at;
    const size_t n = result.games.size();
    for (size_t i = 0; i < n; ++i) {
        const GameFigures& g = result.games[i];
        if (!g.days) continue;
        for (const auto& [k, v] : flat(summed(*g.days))) {
            if (!at.count(k)) {
                at[k] = out.size();
                out.emplace_back(k, std::vector<double>(n, 0.0));
            }
            out[at[k]].second[i] = v;
        }
    }
    return out;
}

void alignDayFigures(std::vector<std::pair<std::string, std::vector<double>>>& a,
                     std::vector<std::pair<std::string, std::vector<double>>>& b) {
    auto has = [](const auto& list, const std::string& k) {
        return std::any_of(list.begin(), list.end(), [&](const auto& f) { return f.first == k; });
    };
    // The two runs may have different numbers of games, so an added figure takes the length of the
    // list it joins. An empty list has no length to copy, and its added vectors are empty.
    const size_t na = a.empty() ? 0 : a.front().second.size();
    const size_t nb = b.empty() ? 0 : b.front().second.size();
    for (const auto& f : std::vector(a))
        if (!has(b, f.first)) b.emplace_back(f.first, std::vector<double>(nb, 0.0));
    for (const auto& f : std::vector(b))
        if (!has(a, f.first)) a.emplace_back(f.first, std::vector<double>(na, 0.0));
    // Totals first in the order they already had, then the breakdowns by name. Two totals compare
    // as equal, which is why the sort has to be stable. For lists from dayFigures, the same
    // position then holds the same key in both.
    auto order = [](auto& list) {
        std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
            const bool bx = x.first.find('.') != std::string::npos;
            const bool by = y.first.find('.') != std::string::npos;
            if (bx != by) return !bx;
            return bx && x.first < y.first;
        });
    };
    order(a);
    order(b);
}
