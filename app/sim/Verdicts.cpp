/*
 * Turns a comparison of two configurations into a verdict and percentages. One table gives each
 * figure's good direction; verdictOf looks the figure up there once the interval has shown on
 * which side of 0 the difference lies. percentChange rescales the same difference and interval
 * without changing their signs. Apart from the table, nothing is kept between calls.
 */
#include "app/sim/Verdicts.h"

#include <cmath>

const std::vector<FigureSense>& figureSenses() {
    // Built once, on the first call; callers share this one table by reference.
    static const std::vector<FigureSense> senses = {
        {"virtual_seconds", Good::Higher, "longer games: more play, more offers seen"},
        {"moves", Good::Neither, "follows the game's length"},
        {"merges", Good::Neither, "follows the game's length"},
        {"rises", Good::Neither, "follows the game's length"},
        {"now_max", Good::Higher, "players get further up the numbers"},
        {"top_cubes", Good::Neither, "cubes at the board maximum when the game ends"},
        {"score", Good::Higher, "players score more"},
        {"gold", Good::Neither, "the economy's balance, tuned on purpose"},
        {"cash_cubes", Good::Neither, "the economy's balance, tuned on purpose"},
        {"rises_per_minute", Good::Neither, "the pace: faster is harder, slower is duller"},
        {"merges_per_move", Good::Higher, "a move pays off more often"},
        {"game_over_share", Good::Lower, "fewer games lost before the time limit"},
        // A player's days (--days), per player over all days.
        {"gold_earned", Good::Neither, "the economy's balance, tuned on purpose"},
        {"gold_spent", Good::Neither, "the economy's balance, tuned on purpose"},
        {"cash_earned", Good::Neither, "the economy's balance, tuned on purpose"},
        {"cash_spent", Good::Neither, "withdrawals and the shop, tuned on purpose"},
        {"videos", Good::Higher, "rewarded videos watched: the game's revenue"},
        {"interstitials", Good::Neither, "revenue against the player's patience"},
        {"skills", Good::Neither, "follows the offers and the policy"},
        {"revives", Good::Neither, "follows the offers and the policy"},
        {"games", Good::Neither, "set by the sessions and games a day"},
    };
    return senses;
}

Good goodDirection(const std::string& key) {
    for (const FigureSense& s : figureSenses())
        if (key == s.key) return s.good;
    // A key missing from the table is no error: its verdict can be changed or unclear, but not
    // better or worse.
    return Good::Neither;
}

const char* goodName(Good good) {
    switch (good) {
        case Good::Higher:
            return "higher";
        case Good::Lower:
            return "lower";
        case Good::Neither:
            break;
    }
    return "neither";
}

Verdict verdictOf(const Comparison& c) {
    // A bound of exactly 0 counts as holding 0: an interval from 0 to 3 is unclear, one from 0.1
    // to 3 is on the upper side.
    const int side = c.low > 0 ? 1 : c.high < 0 ? -1 : 0;
    if (side == 0) return Verdict::Unclear;
    switch (goodDirection(c.key)) {
        case Good::Higher:
            return side > 0 ? Verdict::Better : Verdict::Worse;
        case Good::Lower:
            return side < 0 ? Verdict::Better : Verdict::Worse;
        case Good::Neither:
            break;
    }
    return Verdict::Changed;
}

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::Better:
            return "better";
        case Verdict::Worse:
            return "worse";
        case Verdict::Changed:
            return "changed";
        case Verdict::Unclear:
            break;
    }
    return "no clear difference";
}

std::optional<PercentChange> percentChange(const Comparison& c) {
    // A mean this close to 0 would blow the percentage up or divide by 0.
    if (std::fabs(c.a) < 1e-12) return std::nullopt;
    // Dividing by the size of the mean keeps the direction of the change: from -50, a difference
    // of 5 reads +10%, not -10%.
    const double scale = 100 / std::fabs(c.a);
    return PercentChange{c.difference * scale, c.low * scale, c.high * scale};
}
