// The few statistics the simulator reports: percentiles of a sample, and the difference of
// two configurations' means over games that share their seeds, with a bootstrap interval.
#pragma once
#include <cstdint>
#include <vector>

// Linear interpolation between the closest ranks; 0 for an empty sample.
double percentile(std::vector<double> values, double p);
double mean(const std::vector<double>& values);

struct PairedDifference {
    double difference = 0;     // mean of b - a
    double low = 0, high = 0;  // the interval around it
};

// `a[i]` and `b[i]` are the same game played two ways. The interval is the percentile
// interval of the mean difference over `resamples` resamplings of the games (pairs kept
// together), drawn from `seed`: the same inputs give the same interval.
constexpr int kBootstrapResamples = 2000;
constexpr double kIntervalLevel = 0.95;
PairedDifference pairedBootstrap(const std::vector<double>& a, const std::vector<double>& b,
                                 uint64_t seed, int resamples = kBootstrapResamples,
                                 double level = kIntervalLevel);
