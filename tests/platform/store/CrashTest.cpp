// A child process writes whole frames and is killed with SIGKILL at random moments; every
// reopened store must hold a whole number of frames and every frame the child saw committed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "TempDir.h"
#include "platform/store/SqliteStore.h"

namespace {

constexpr int kKeysPerFrame = 10;

// The child: frame n writes f_0..f_9 = n (plus a text and a float), commits, then reports n
// on the pipe. Never returns.
[[noreturn]] void writeFramesForever(const std::string& path, int reportFd) {
    std::string error;
    auto store = ch::SqliteStore::open(path, error);
    if (!store) _exit(3);
    int start = store->getInt("f_0");
    for (int n = start + 1;; ++n) {
        for (int k = 0; k < kKeysPerFrame; ++k) store->setInt("f_" + std::to_string(k), n);
        store->setString("frame_text", "frame " + std::to_string(n));
        store->setFloat("frame_float", static_cast<float>(n) + 0.5f);
        store->commit();
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST(SqliteStoreCrash, KilledWriterLeavesWholeFrames) {
    TempDir dir;
    std::string path = dir.file("crash.db");
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMicros(500, 40000);
    int lastFrame = 0;
    for (int round = 0; round < 20; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writeFramesForever(path, fds[1]);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(delayMicros(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;

        int reported = lastFrame, n = 0;
        while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        close(fds[0]);

        std::string error;
        auto store = ch::SqliteStore::open(path, error);
        ASSERT_TRUE(store) << error;
        int frame = store->getInt("f_0");
        for (int k = 1; k < kKeysPerFrame; ++k)
            ASSERT_EQ(store->getInt("f_" + std::to_string(k)), frame)
                << "torn frame, round " << round;
        if (frame > 0) {
            EXPECT_EQ(store->getString("frame_text"), "frame " + std::to_string(frame));
            EXPECT_EQ(store->getFloat("frame_float"), static_cast<float>(frame) + 0.5f);
        }
        // A frame reported committed is kept; at most the one being reported may be ahead.
        EXPECT_GE(frame, reported) << "round " << round;
        EXPECT_LE(frame, reported + 1) << "round " << round;
        EXPECT_GE(frame, lastFrame);
        lastFrame = frame;
    }
    EXPECT_GT(lastFrame, 0) << "no frame was ever committed";
    RecordProperty("frames", lastFrame);
}

}  // namespace
