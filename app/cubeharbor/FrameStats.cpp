/*
 * Measures the processor time of each frame between beginFrame and endFrame and sorts it into
 * separate series for drawn and skipped frames. write() sums both up as one JSON line.
 */
#include "app/cubeharbor/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Time used by all threads of the process; time spent sleeping or waiting for the display does not
// count.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int64_t unixNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second number in statm is the resident size in pages, counted below as 4 kB each:
        // 2500 pages give 10000.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

}  // namespace

FrameStats::FrameStats() : startCpu_(processCpuSeconds()) {}

void FrameStats::Series::add(double seconds) {
    ++frames;
    cpuSeconds += seconds;
    const double ms = seconds * 1000;
    maxMs = std::max(maxMs, ms);
    // Bins are a tenth of a millisecond wide: 3.27 ms goes into bin 32. The last bin takes
    // everything longer.
    bins[static_cast<size_t>(std::clamp(static_cast<int>(ms * 10), 0, kBins - 1))]++;
}

double FrameStats::Series::percentileMs(double p) const {
    if (frames == 0) return 0;
    // Of 200 frames, 0.95 gives 190, so the bin holding the 191st shortest frame answers with its
    // upper edge: bin 32 gives 3.3.
    const auto wanted = static_cast<int64_t>(p * static_cast<double>(frames));
    int64_t seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins[static_cast<size_t>(i)];
        if (seen > wanted) return (i + 1) / 10.0;
    }
    return kBins / 10.0;
}

void FrameStats::beginFrame() {
    frameStartCpu_ = processCpuSeconds();
}

void FrameStats::endFrame(bool drawn) {
    const double spent = processCpuSeconds() - frameStartCpu_;
    // Zero means no frame has been drawn yet, so only the first drawn one sets the time.
    if (drawn && firstFrameUnixNs_ == 0) firstFrameUnixNs_ = unixNanoseconds();
    (drawn ? drawn_ : skipped_).add(spent);
}

bool FrameStats::write(const std::string& path) const {
    auto series = [](const Series& s) {
        // Doubled braces print as single ones in fmt. The mean is guarded against a series without
        // frames.
        return fmt::format(
            R"({{"frames":{},"cpu_ms_mean":{:.3f},"cpu_ms_p50":{:.1f},"cpu_ms_p95":{:.1f},"cpu_ms_max":{:.2f}}})",
            s.frames, s.frames ? s.cpuSeconds * 1000 / static_cast<double>(s.frames) : 0.0,
            s.percentileMs(0.5), s.percentileMs(0.95), s.maxMs);
    };
    const std::string text = fmt::format(
        R"({{"first_frame_unix_ns":{},"cpu_s_total":{:.3f},"rss_kb":{},"drawn":{},"skipped":{}}})"
        "\n",
        firstFrameUnixNs_, processCpuSeconds() - startCpu_, residentKb(), series(drawn_),
        series(skipped_));
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    // fclose comes first so the file is closed even after a failed write; it also flushes, so a
    // full disk may show only here.
    return std::fclose(f) == 0 && ok;
}
