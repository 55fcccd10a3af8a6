/*
 * Turns the finished games of a run into two curves. The first walks a grid of minutes and, on the
 * way to each grid point, multiplies down the share of games still going; the second takes one
 * board maximum after another and gathers from each game the milestone that reached it. Both only
 * read the result and share no state, so they can be called in either order.
 */
#include "app/sim/Curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sim/Stats.h"

namespace {

// A round step that gives about `points` points up to `end`.
double gridStep(double end, int points) {
    // For an end of 47 and 60 points, raw is 0.783 and the magnitude 0.1; the first multiple that
    // is large enough is 10 * 0.1, so the step is 1 minute. The floor of 0.001 keeps log10 away
    // from zero.
    const double raw = std::max(end / points, 1e-3);
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    for (double s : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (s * magnitude >= raw) return s * magnitude;
    return 10 * magnitude;
}

}  // namespace

SurvivalCurve survival(const SimResult& result, double maxMinutes) {
    SurvivalCurve c;
    const std::vector<GameFigures>& games = result.games;
    if (games.empty()) return c;
    double longest = 0;
    int cut = 0;
    for (const GameFigures& g : games) {
        longest = std::max(longest, g.minutes());
        cut += g.ended == "time_limit" ? 1 : 0;
    }
    c.cutShare = double(cut) / double(games.size());
    // A maxMinutes of zero or less means no cap.
    const double end = std::max(1e-3, maxMinutes > 0 ? std::min(longest, maxMinutes) : longest);
    const double step = gridStep(end, 60);
    // Ended games by minute, each removing itself from those still going.
    std::vector<std::pair<double, bool>> times;  // minute, ended by a game over
    for (const GameFigures& g : games) times.push_back({g.minutes(), g.ended == "game_over"});
    // Sorting puts equal minutes next to each other, which the inner loop below relies on.
    std::sort(times.begin(), times.end());
    double share = 1;
    size_t next = 0, atRisk = times.size();
    for (int i = 0;; ++i) {
        // Computed from the index, not by repeated adding, so rounding errors do not pile up along
        // the grid.
        const double t = std::round(i * step * 1e6) / 1e6;
        if (t > end + 1e-9) break;
        while (next < times.size() && times[next].first <= t) {
            // Every game leaving at this very minute: the ended ones count against the rest.
            const double at = times[next].first;
            int ended = 0, leaving = 0;
            while (next < times.size() && times[next].first == at) {
                ended += times[next].second ? 1 : 0;
                ++leaving;
                ++next;
            }
            // With 10 games at risk, 2 ended and 1 cut at this minute, the share is multiplied by
            // 0.8 and 7 stay at risk.
            if (atRisk > 0) share *= 1 - double(ended) / double(atRisk);
            atRisk -= size_t(leaving);
        }
        c.minutes.push_back(t);
        c.share.push_back(share);
    }
    return c;
}

std::vector<ProgressionStep> progression(const SimResult& result) {
    std::vector<ProgressionStep> steps;
    int lo = std::numeric_limits<int>::max(), hi = 0;
    for (const GameFigures& g : result.games)
        for (const Milestone& m : g.milestones) {
            lo = std::min(lo, m.boardMax);
            hi = std::max(hi, m.boardMax);
        }
    // Without milestones lo stays above hi, so the list comes back empty.
    for (int k = lo; k <= hi; ++k) {
        std::vector<double> minutes, rises;
        for (const GameFigures& g : result.games)
            for (const Milestone& m : g.milestones)
                if (m.boardMax >= k) {
                    // The first milestone at or above k stands for k: a game that goes from 5 to 7
                    // enters row 6 with the figures of 7.
                    minutes.push_back(m.seconds / 60);
                    rises.push_back(m.rises);
                    break;
                }
        ProgressionStep s;
        s.boardMax = k;
        s.games = int(minutes.size());
        s.share = result.games.empty() ? 0 : double(s.games) / double(result.games.size());
        s.minutes = percentile(minutes, 0.5);
        s.rises = percentile(rises, 0.5);
        steps.push_back(s);
    }
    return steps;
}
