// The simulator's parts that do not play: child processes answering in task order whatever
// the number at once, a dying child reported, and the paired interval of two samples.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

#include "app/sim/Stats.h"
#include "app/sim/Workers.h"

namespace {

TEST(SimWorkers, AnswersComeInTaskOrderWhateverTheJobs) {
    // Later tasks finish first when run at once: the order must still be the tasks'.
    auto task = [](int t) {
        ::usleep(static_cast<useconds_t>((12 - t) * 2000));
        return "task " + std::to_string(t);
    };
    for (int jobs : {1, 3, 12, 40}) {
        int calls = 0, last = 0;
        const std::vector<TaskOutcome> out = runInChildren(12, jobs, task, [&](int done) {
            ++calls;
            EXPECT_EQ(done, last + 1);
            last = done;
        });
        ASSERT_EQ(out.size(), 12u);
        for (int t = 0; t < 12; ++t) {
            ASSERT_TRUE(out[size_t(t)].answer) << "jobs " << jobs << " task " << t;
            EXPECT_EQ(*out[size_t(t)].answer, "task " + std::to_string(t));
        }
        EXPECT_EQ(calls, 12);
    }
}

TEST(SimWorkers, ATaskSeesNothingAnEarlierTaskLeftInItsProcess) {
    static int counter = 0;
    const std::vector<TaskOutcome> out =
        runInChildren(4, 1, [](int) { return std::to_string(++counter); });
    for (const TaskOutcome& o : out) EXPECT_EQ(o.answer.value_or(""), "1");
    EXPECT_EQ(counter, 0);
}

TEST(SimWorkers, ADyingChildIsReportedAndTheOthersStillAnswer) {
    const std::vector<TaskOutcome> out = runInChildren(5, 2, [](int t) -> std::string {
        if (t == 1) std::raise(SIGKILL);
        if (t == 3) std::_Exit(7);
        // A long answer needs more than one read from the pipe.
        return std::string(200000, char('a' + t));
    });
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FALSE(out[1].answer);
    EXPECT_EQ(out[1].failure, "killed by signal 9");
    EXPECT_FALSE(out[3].answer);
    EXPECT_EQ(out[3].failure, "exited with code 7");
    for (int t : {0, 2, 4}) EXPECT_EQ(*out[size_t(t)].answer, std::string(200000, char('a' + t)));
    EXPECT_TRUE(runInChildren(0, 4, [](int) { return std::string(); }).empty());
}

TEST(SimWorkers, AStopEndsTheRunningChildrenAndStartsNoMore) {
    // Tasks 0 and 1 answer at once; the rest would take a minute each.
    int done = 0;
    const std::vector<TaskOutcome> out = runInChildren(
        6, 3,
        [](int t) {
            if (t >= 2) ::sleep(60);
            return "task " + std::to_string(t);
        },
        [&](int d) { done = d; }, [&] { return done >= 2; });
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].answer.value_or(""), "task 0");
    EXPECT_EQ(out[1].answer.value_or(""), "task 1");
    for (int t = 2; t < 6; ++t) {
        EXPECT_TRUE(out[size_t(t)].stopped) << t;
        EXPECT_FALSE(out[size_t(t)].answer) << t;
    }
    EXPECT_FALSE(out[0].stopped);
}

TEST(SimStats, PercentilesInterpolateBetweenRanks) {
    EXPECT_EQ(percentile({}, 0.5), 0);
    EXPECT_EQ(percentile({7}, 0.9), 7);
    EXPECT_DOUBLE_EQ(percentile({4, 1, 3, 2}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(percentile({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0.1), 10);
    EXPECT_DOUBLE_EQ(percentile({1, 2}, 0.9), 1.9);
}

TEST(SimStats, PairedIntervalFollowsThePairsNotTheSpread) {
    // Widely spread games, each lengthened by exactly 5: the pairs leave no doubt.
    std::vector<double> a, b;
    for (int i = 0; i < 200; ++i) {
        a.push_back(i * 37 % 101);
        b.push_back(a.back() + 5);
    }
    PairedDifference d = pairedBootstrap(a, b, 1);
    EXPECT_DOUBLE_EQ(d.difference, 5);
    EXPECT_DOUBLE_EQ(d.low, 5);
    EXPECT_DOUBLE_EQ(d.high, 5);

    // Differences of +1 and -1 in equal number: centred on 0, about 1.96 / sqrt(n) wide.
    std::vector<double> c;
    for (int i = 0; i < 200; ++i) c.push_back(a[size_t(i)] + (i % 2 ? 1 : -1));
    d = pairedBootstrap(a, c, 3);
    EXPECT_NEAR(d.difference, 0, 1e-12);
    EXPECT_LT(d.low, 0);
    EXPECT_GT(d.high, 0);
    EXPECT_NEAR(d.high - d.low, 2 * 1.96 / std::sqrt(200.0), 0.04);
    // The same seed, the same interval.
    const PairedDifference again = pairedBootstrap(a, c, 3);
    EXPECT_EQ(again.low, d.low);
    EXPECT_EQ(again.high, d.high);
}

}  // namespace
