// The program settings (a JSON file): back-end address, identifiers, ad and attribution
// keys, the two start-up switches and the local ad service's fill rate. Secrets live here and
// never in code; describeRedacted() is the only form that may go to a log.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The built-in identifiers sent to the back end, when the settings give none.
inline constexpr std::string_view kDefaultGameCode = "21007";
inline constexpr std::string_view kDefaultChannel = "GooglePlay";
inline constexpr std::string_view kDefaultPackageName = "com.plumtile.cubeharbor";

struct Settings {
    std::string backend_url;  // scheme and host, no trailing slash; empty: offline
    std::string game_code{kDefaultGameCode};
    std::string channel{kDefaultChannel};
    std::string package_name{kDefaultPackageName};
    std::string ad_service_key;  // secret
    std::string reward_unit_id;
    std::string inter_unit_id;
    std::map<std::string, std::string> attribution_tokens;  // event kind -> token (secret)
    std::string support_email;
    std::string display_name = "Cube Harbor";
    std::vector<std::string> paypal_country;
    // Web pages from these origins ("https://play.example.com") may call cubeharbor-server
    // (CORS); none by default.
    std::vector<std::string> cors_origins;
    std::string country;  // empty: from the locale
    bool need_delete = false;
    bool is_test = false;
    bool ad_test = false;
    double ad_fill_rate = 1.0;  // 0 .. 1

    bool offline() const { return backend_url.empty(); }

    // Every value, with the ad key and the tokens shown only as set / not set.
    std::string describeRedacted() const;

    // Keys missing from the text keep their defaults. An unknown key, a value of the wrong
    // type or out of range, or text that is not a JSON object gives no settings and a message.
    static std::optional<Settings> fromJson(std::string_view text, std::string& error);
    static std::optional<Settings> load(const std::string& path, std::string& error);
};
