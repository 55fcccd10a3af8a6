/*
 * Draws one terminal line over itself: the constructor shows it at zero games, update redraws it
 * in place and finish overwrites it with the total.
 */
#include "app/sim/Progress.h"

#include <fmt/format.h>

namespace {

// Rounds to whole seconds: 95.6 gives 1:36 and 3725 gives 1:02:05.
std::string clockText(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

}  // namespace

ProgressLine::ProgressLine(int total, bool enabled, std::FILE* out)
    : total_(total), enabled_(enabled && total > 0), out_(out), start_(Clock::now()) {
    if (enabled_) update(0);
}

void ProgressLine::update(int done) {
    // Kept even when no redraw follows, as finish reports this count.
    done_ = done;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    // A few redraws a second are plenty, and the last one always shows.
    if (done > 0 && done < total_ && now - lastDrawn_ < std::chrono::milliseconds(250)) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // The average since the start: 50 of 200 games in 10 seconds make 5 a second, so 150 / 5
    // leaves 30 seconds.
    const double rate = elapsed > 0 ? done / elapsed : 0;
    const std::string left =
        rate > 0 ? clockText((total_ - done) / rate) + " left" : std::string("time left unknown");
    fmt::print(out_, "\r\033[K{}/{} games  {:.1f} games/s  {}", done, total_, rate, left);
    std::fflush(out_);
}

void ProgressLine::finish() {
    if (!enabled_) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    fmt::print(out_, "\r\033[K{} games in {} ({:.1f} games/s)\n", done_, clockText(elapsed),
               elapsed > 0 ? done_ / elapsed : 0);
    std::fflush(out_);
}
