// The progress line of a long run on a terminal: games done, games per second, time left.
// Wall-clock time is right here: it measures the tool, not the game.
#pragma once
#include <chrono>
#include <cstdio>

class ProgressLine {
  public:
    // Draws nothing unless `enabled` (the caller passes whether stderr is a terminal).
    ProgressLine(int total, bool enabled, std::FILE* out = stderr);
    void update(int done);
    // Replaces the line with the run's total time.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;
    int total_;
    bool enabled_;
    std::FILE* out_;
    Clock::time_point start_, lastDrawn_;
    int done_ = 0;
};
