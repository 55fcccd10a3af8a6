// The economy figures of players' days: as a child process answers them, per day and in
// total for the report, and per player for comparisons.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/DayPlayer.h"

struct SimResult;

nlohmann::ordered_json encodeDays(const PlayerDays& days);
PlayerDays decodeDays(const nlohmann::ordered_json& j);

// Means over the run's players: per day, in total, and when each withdrawal tier was reached.
nlohmann::ordered_json daysJson(const SimResult& result);

// Each player's totals over the days, figure by figure ("gold_earned.check_in", "videos"),
// in a fixed order: the figures a versus compares.
std::vector<std::pair<std::string, std::vector<double>>> dayFigures(const SimResult& result);
// The same keys for two runs: a figure only one of them has is 0 in the other.
void alignDayFigures(std::vector<std::pair<std::string, std::vector<double>>>& a,
                     std::vector<std::pair<std::string, std::vector<double>>>& b);
