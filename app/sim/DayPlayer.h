// A simulated player's days: each session an app start on the game's calendar with its
// screens, the offers answered by a policy, and what the economy paid and took, day by day.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/sim/DayPolicy.h"

struct SimOptions;
struct SimResult;

// One day of one player. Amounts by the name the game gave them (sources and sinks).
struct DayTally {
    std::map<std::string, int> goldIn, goldOut, cashIn, cashOut;
    std::map<std::string, int> videos;  // watched to the end, by placement
    int interstitials = 0, skills = 0, revives = 0, games = 0;
    int gold = 0, cash = 0;  // the balances at the day's end
};

struct PlayerDays {
    std::vector<DayTally> days;
    // Per withdrawal tier (from 1): the day (from 1) it was first reachable, 0 if never.
    std::vector<int> tierDay;
    int moves = 0, bestMax = 0, bestScore = 0, merges = 0, rises = 0, cashCubes = 0;
    double playedSeconds = 0;
};

PlayerDays playDays(const SimOptions& options, int index, SimResult& result);
// The hour (decimal) a day's session starts: spread evenly over 08:00 to 22:00.
double sessionHour(int session, int sessions);
