// Figures of a window run, for measuring what the window costs (`cubeharbor --stats FILE`):
// when the first frame reached the screen, how many frames were ticked and drawn, and the
// process CPU time each took. Written as one JSON object when the window closes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

class FrameStats {
  public:
    FrameStats();
    // Around every frame: begin before the tick, end after present (or after the skip).
    void beginFrame();
    void endFrame(bool drawn);
    // The JSON object; false when the file cannot be written.
    bool write(const std::string& path) const;

  private:
    static constexpr int kBins = 400;  // 0.1 ms bins up to 40 ms; the last holds the rest
    struct Series {
        int64_t frames = 0;
        double cpuSeconds = 0;
        double maxMs = 0;
        std::array<int64_t, kBins> bins{};
        void add(double seconds);
        double percentileMs(double p) const;
    };
    int64_t firstFrameUnixNs_ = 0;
    double startCpu_ = 0;
    double frameStartCpu_ = 0;
    Series drawn_, skipped_;
};
