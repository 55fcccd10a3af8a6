// The curves of a run: how many games are still going at each minute, and how long and how
// many rises it takes to reach each board maximum.
#pragma once
#include <vector>

#include "app/sim/Simulator.h"

// The share of games still going at each minute (Kaplan-Meier: a game cut by the time limit
// or lost to a crash leaves the count without ending, so the curve does not fall for it).
struct SurvivalCurve {
    std::vector<double> minutes, share;  // share from 1 down, at each minute of the grid
    double cutShare = 0;                 // games stopped by the time limit, of all
};
SurvivalCurve survival(const SimResult& result, double maxMinutes);

// For each board maximum from the lowest start to the highest reached: the games that reached
// it and, among them, the median minutes and rises it took.
struct ProgressionStep {
    int boardMax = 0;
    int games = 0;
    double share = 0;  // of all games
    double minutes = 0, rises = 0;
};
std::vector<ProgressionStep> progression(const SimResult& result);
