// What a designer reads from a difference: each figure's good direction, stated here once,
// and the verdict it gives a difference B - A with its interval.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/sim/Simulator.h"

enum class Good { Higher, Lower, Neither };

struct FigureSense {
    const char* key;  // as the JSON names the figure
    Good good;
    const char* why;  // for the page's key to the colours
};

// Every compared figure, in the order of the comparisons.
const std::vector<FigureSense>& figureSenses();
// Neither for a figure not listed.
Good goodDirection(const std::string& key);
const char* goodName(Good good);  // "higher", "lower", "neither"

// better / worse: the whole interval on one side of 0 and the figure has a good direction;
// changed: on one side, no good direction; unclear: the interval holds 0.
enum class Verdict { Better, Worse, Changed, Unclear };
Verdict verdictOf(const Comparison& c);
const char* verdictName(Verdict v);  // "better", "worse", "changed", "no clear difference"

// The change in % of A's mean, and its interval; none when A's mean is 0.
struct PercentChange {
    double change = 0, low = 0, high = 0;
};
std::optional<PercentChange> percentChange(const Comparison& c);
