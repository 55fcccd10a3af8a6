/*
 * Reduces samples of doubles to a percentile, a mean or a paired bootstrap interval. The bootstrap
 * builds on the other two: mean gives the difference itself, percentile cuts the interval out of
 * the resampled means.
 */
#include "app/sim/Stats.h"

#include <algorithm>
#include <cmath>

#include "app/bots/Bots.h"

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The rank counts from 0 and may be fractional: four values at p 0.5 give 1.5, halfway between
    // v[1] and v[2].
    const double rank = p * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(rank));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

double mean(const std::vector<double>& v) {
    if (v.empty()) return 0;
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

PairedDifference pairedBootstrap(const std::vector<double>& a, const std::vector<double>& b,
                                 uint64_t seed, int resamples, double level) {
    PairedDifference d;
    const size_t n = std::min(a.size(), b.size());
    if (n == 0) return d;
    std::vector<double> diff(n);
    for (size_t i = 0; i < n; ++i) diff[i] = b[i] - a[i];
    d.difference = mean(diff);
    BotRandom random(seed);
    std::vector<double> means;
    means.reserve(static_cast<size_t>(resamples));
    for (int r = 0; r < resamples; ++r) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += diff[static_cast<size_t>(random.below(int(n)))];
        means.push_back(sum / static_cast<double>(n));
    }
    // Half of what the level leaves out is cut at each end: 0.95 takes the 0.025 and 0.975 points.
    d.low = percentile(means, (1 - level) / 2);
    d.high = percentile(means, 1 - (1 - level) / 2);
    return d;
}
