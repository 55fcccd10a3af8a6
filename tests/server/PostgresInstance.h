// A throw-away PostgreSQL server for one test program: initdb into a temporary folder, a
// free port on 127.0.0.1 with the socket in that folder, stopped when the program ends.
// As root it runs as the postgres user (PostgreSQL refuses to run as root).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/server/ServerProcess.h"

namespace ch::server::testing {

class PostgresInstance {
  public:
    // The program's one instance, started on first use; nullptr with the reason when the
    // server binaries are absent (reason starts with "skip:") or it would not start.
    static PostgresInstance* shared(std::string* reason);
    ~PostgresInstance();

    // A new empty database on this server; its postgresql:// address.
    std::string createDatabase(std::string* error);
    // Drops a database made by createDatabase, closing its connections.
    bool dropDatabase(const std::string& url, std::string* error);
    // Stops and starts the server again (its connections break); false when it did not.
    bool restart();
    int port() const { return port_; }

  private:
    PostgresInstance() = default;
    bool start(std::string* reason);
    bool admin(const std::string& sql, std::string* error);
    void watchOwner();

    std::string bin_;
    TempDir dir_;
    int port_ = 0;
    bool running_ = false;
    int databases_ = 0;
    pid_t watcher_ = -1;
    int watcherPipe_ = -1;
};

// The test's skip when PostgreSQL is absent, its failure when it would not start.
#define CH_REQUIRE_POSTGRES(instance)                                                       \
    std::string postgresReason;                                                             \
    auto* instance = ::ch::server::testing::PostgresInstance::shared(&postgresReason);      \
    if (!instance && postgresReason.rfind("skip:", 0) == 0) GTEST_SKIP() << postgresReason; \
    ASSERT_TRUE(instance) << postgresReason

}  // namespace ch::server::testing
