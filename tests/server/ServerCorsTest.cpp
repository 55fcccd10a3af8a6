// Which pages may read the server's answers: the origins of the cors_origins setting get the
// CORS headers and their preflight an answer; other origins and a server without the setting
// get none, and the request itself is served the same either way.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

const std::string kPage = "http://127.0.0.1:8000";
const std::string kConfigPath =
    "/api/client/config?gameCode=21007&channel=GooglePlay&version=1.2.0";

class ServerCorsTest : public ::testing::Test {
  protected:
    // A server whose settings hold these origins (no setting at all when none is given).
    std::unique_ptr<ServerProcess> start(std::optional<std::string> origins) {
        std::vector<std::string> args = {"--db", dir.file("server.db"), "--data-dir",
                                         dir.file("data")};
        if (origins) {
            std::ofstream(dir.file("settings.json")) << "{\"cors_origins\": " << *origins << "}";
            args.insert(args.end(), {"--settings", dir.file("settings.json")});
        }
        auto server = std::make_unique<ServerProcess>(args);
        EXPECT_TRUE(server->started()) << server->errText();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        return server;
    }
    httplib::Result get(const std::string& origin) {
        return client->Get(kConfigPath, httplib::Headers{{"Origin", origin}});
    }
    httplib::Result preflight(const std::string& origin) {
        return client->Options(
            "/api/client/config",
            httplib::Headers{{"Origin", origin}, {"Access-Control-Request-Method", "POST"}});
    }
    TempDir dir;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServerCorsTest, OnlyTheListedOriginsMayReadTheAnswers) {
    auto server = start(R"(["https://play.example.com", ")" + kPage + R"("])");
    ASSERT_TRUE(server->started());
    auto listed = get(kPage);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    EXPECT_EQ(listed->get_header_value("Access-Control-Allow-Origin"), kPage);
    EXPECT_EQ(listed->get_header_value("Vary"), "Origin");

    for (const std::string other :
         {"http://127.0.0.1:8001", "https://127.0.0.1:8000", "http://evil.example.com", "null"}) {
        auto res = get(other);
        ASSERT_TRUE(res) << other;
        EXPECT_EQ(res->status, 200) << other;  // served, but the page may not read it
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin")) << other;
    }
    auto plain = client->Get(kConfigPath);  // no Origin: not a page
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Access-Control-Allow-Origin"));
}

TEST_F(ServerCorsTest, AListedPagesPreflightIsAnsweredAndAnotherIsNot) {
    auto server = start("[\"" + kPage + "\"]");
    ASSERT_TRUE(server->started());
    auto ok = preflight(kPage);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 204);
    EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), kPage);
    EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Methods"), "GET, POST");
    EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Headers"), "Content-Type");

    auto refused = preflight("http://elsewhere.example.com");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->status, 204);
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));
}

TEST_F(ServerCorsTest, WithoutTheSettingNoPageGetsCorsHeaders) {
    auto server = start(std::nullopt);
    ASSERT_TRUE(server->started());
    auto res = get(kPage);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
    EXPECT_FALSE(res->has_header("Vary"));
    auto pre = preflight(kPage);
    ASSERT_TRUE(pre);
    EXPECT_NE(pre->status, 204);
}

TEST_F(ServerCorsTest, AnOriginThatIsNotOneStopsTheServerWithTheSettingNamed) {
    for (const std::string bad : {R"(["*"])", R"(["http://a.example.com/"])",
                                  R"(["a.example.com"])", R"("http://a.example.com")", R"([5])"}) {
        std::ofstream(dir.file("settings.json")) << "{\"cors_origins\": " << bad << "}";
        ServerProcess server({"--db", dir.file("server.db"), "--data-dir", dir.file("data"),
                              "--settings", dir.file("settings.json")});
        EXPECT_FALSE(server.started()) << bad;
        server.stop();
        EXPECT_NE(server.errText().find("cors_origins"), std::string::npos)
            << bad << ": " << server.errText();
    }
}

}  // namespace
}  // namespace ch::server::testing
