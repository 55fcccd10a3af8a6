#include "server/AccessLog.h"

#include <gtest/gtest.h>

namespace ch::server {
namespace {

TEST(AccessLog, CommonLogFormatWithoutQueryAndWithoutForgedLines) {
    // 2026-12-24 00:52:50 UTC
    const long long when = 1798073570;
    EXPECT_EQ(accessLine({"127.0.0.1", "GET", "/api/client/user/getId?randomKey=secret", "HTTP/1.1",
                          200, 35},
                         when),
              "127.0.0.1 - - [24/Dec/2026:00:52:50 +0000] \"GET /api/client/user/getId "
              "HTTP/1.1\" 200 35\n");
    // A path cannot end the line or the quoted request early.
    EXPECT_EQ(accessLine({"::1", "POST", "/a\"b\r\nfake 200", "HTTP/1.0", 404, 0}, when),
              "::1 - - [24/Dec/2026:00:52:50 +0000] \"POST /a'b??fake 200 HTTP/1.0\" 404 0\n");
}

}  // namespace
}  // namespace ch::server
