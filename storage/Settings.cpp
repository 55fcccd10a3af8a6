/*
 * Turns a JSON document into a Settings value, or into one message that says what is wrong with
 * it. load reads the file and hands its text to fromJson, which parses it, looks for repeated keys
 * and passes each top-level key to readKey; the small checkers test the shape of single values.
 * The first problem ends the reading and the half-filled Settings is dropped, so a caller gets a
 * complete value or nothing. describeRedacted goes the other way and writes the settings out as
 * text.
 */
#include "storage/Settings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <set>

#include "storage/TextFile.h"

namespace {

using nlohmann::json;

std::string typeName(const json& v) {
    return v.type_name();
}

bool validBackendUrl(const std::string& url) {
    size_t hostStart = 0;
    if (url.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (url.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (url.size() == hostStart) return false;
    for (size_t i = hostStart; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        // The '/' refuses both a path and a trailing slash, the '@' a user name before the host. c
        // is unsigned so that bytes from 0x80 up compare as large, not negative.
        if (c <= ' ' || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\' || c >= 0x7f)
            return false;
    }
    // An optional port after the host (after the brackets of an IPv6 address): 1 to 65535.
    const std::string_view host = std::string_view(url).substr(hostStart);
    const size_t bracket = host.rfind(']');
    const size_t colon = host.rfind(':');
    if (host.front() == '[' && bracket == std::string_view::npos) return false;
    // Colons inside brackets belong to an IPv6 address. In "[::1]" the last colon is at 2 and the
    // bracket at 4, so there is no port; in "[::1]:80" the colon at 5 follows the bracket and
    // starts one.
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
        return true;
    if (colon == 0) return false;
    const std::string_view port = host.substr(colon + 1);
    // Five digits at most keep value at 99999 or below, so the sum cannot overflow an int.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// The mediation service's SDK key: 86 letters, digits, '-' and '_'.
bool validAdKey(const std::string& key) {
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

// An ad-unit identifier: 16 lowercase hexadecimal digits.
bool validAdUnitId(const std::string& id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Reads one key into its field, or says why it cannot.
bool readKey(Settings& s, const std::string& key, const json& v, std::string& error) {
    // The field is set before its shape is checked, so a refused value stays in s; this relies on
    // fromJson dropping s on failure. An empty text is accepted and replaces a default such as
    // kDefaultChannel.
    auto text = [&](std::string& field) {
        if (!v.is_string()) {
            error = fmt::format("setting \"{}\" must be a text, not {}", key, typeName(v));
            return false;
        }
        field = v.get<std::string>();
        return true;
    };
    // Nothing is converted: 0, 1 and "true" have other JSON types and are refused.
    auto flag = [&](bool& field) {
        if (!v.is_boolean()) {
            error = fmt::format("setting \"{}\" must be true or false, not {}", key, typeName(v));
            return false;
        }
        field = v.get<bool>();
        return true;
    };
    if (key == "backend_url") {
        if (!text(s.backend_url)) return false;
        if (!s.backend_url.empty() && !validBackendUrl(s.backend_url)) {
            error = fmt::format(
                "setting \"backend_url\" must be empty or a scheme and host such as "
                "\"https://api.example.com\" or \"http://127.0.0.1:8080\" (a port from 1 to "
                "65535, no path, no trailing slash), not \"{}\"",
                s.backend_url);
            return false;
        }
        return true;
    }
    // These texts are taken with no check of their shape. 21007 without quotes is refused with:
    // setting "game_code" must be a text, not number.
    if (key == "game_code") return text(s.game_code);
    if (key == "channel") return text(s.channel);
    if (key == "package_name") return text(s.package_name);
    if (key == "ad_service_key") {
        if (!text(s.ad_service_key)) return false;
        // The key is a secret: the message never repeats it.
        if (!s.ad_service_key.empty() && !validAdKey(s.ad_service_key)) {
            error =
                "setting \"ad_service_key\" must be empty or 86 letters, digits, \"-\" or \"_\"";
            return false;
        }
        return true;
    }
    if (key == "reward_unit_id" || key == "inter_unit_id") {
        // field refers into s, so the value lands in the member that key names and the checks
        // below read it from there.
        std::string& field = key == "reward_unit_id" ? s.reward_unit_id : s.inter_unit_id;
        if (!text(field)) return false;
        if (!field.empty() && !validAdUnitId(field)) {
            error = fmt::format(
                "setting \"{}\" must be empty or 16 lowercase hexadecimal digits, not \"{}\"", key,
                field);
            return false;
        }
        return true;
    }
    if (key == "support_email") return text(s.support_email);
    if (key == "display_name") return text(s.display_name);
    if (key == "country") return text(s.country);
    if (key == "need_delete") return flag(s.need_delete);
    if (key == "is_test") return flag(s.is_test);
    if (key == "ad_test") return flag(s.ad_test);
    if (key == "attribution_tokens") {
        if (!v.is_object()) {
            error = fmt::format("setting \"attribution_tokens\" must be an object of texts, not {}",
                                typeName(v));
            return false;
        }
        s.attribution_tokens.clear();
        for (const auto& [kind, token] : v.items()) {
            if (!token.is_string()) {
                error = fmt::format(
                    "setting \"attribution_tokens\": the token of \"{}\" must be a "
                    "text, not {}",
                    kind, typeName(token));
                return false;
            }
            s.attribution_tokens[kind] = token.get<std::string>();
        }
        return true;
    }
    if (key == "paypal_country") {
        if (!v.is_array()) {
            error = fmt::format(
                "setting \"paypal_country\" must be a list of country codes, not {}", typeName(v));
            return false;
        }
        s.paypal_country.clear();
        for (const auto& code : v) {
            if (!code.is_string()) {
                error = fmt::format(
                    "setting \"paypal_country\" holds {} where a country code "
                    "text belongs",
                    typeName(code));
                return false;
            }
            s.paypal_country.push_back(code.get<std::string>());
        }
        return true;
    }
    if (key == "cors_origins") {
        // An origin is a scheme and a host (and port), nothing more: no path, no "*".
        auto isOrigin = [](const std::string& o) {
            for (const char* scheme : {"http://", "https://"}) {
                const std::string_view sv(scheme);
                if (o.size() > sv.size() && o.compare(0, sv.size(), sv) == 0)
                    return o.find_first_of("/?#* ", sv.size()) == std::string::npos;
            }
            return false;
        };
        if (!v.is_array()) {
            error = fmt::format("setting \"cors_origins\" must be a list of origins, not {}",
                                typeName(v));
            return false;
        }
        s.cors_origins.clear();
        for (const auto& origin : v) {
            if (!origin.is_string() || !isOrigin(origin.get<std::string>())) {
                error = fmt::format(
                    "setting \"cors_origins\" holds {} where an origin such as "
                    "\"https://play.example.com\" belongs",
                    origin.is_string() ? "\"" + origin.get<std::string>() + "\""
                                       : typeName(origin));
                return false;
            }
            s.cors_origins.push_back(origin.get<std::string>());
        }
        return true;
    }
    if (key == "ad_fill_rate") {
        if (!v.is_number()) {
            error = fmt::format("setting \"ad_fill_rate\" must be a number from 0 to 1, not {}",
                                typeName(v));
            return false;
        }
        double rate = v.get<double>();
        // Both ends are allowed. The negated form also refuses a NaN, for which both comparisons
        // are false.
        if (!(rate >= 0.0 && rate <= 1.0)) {
            error = fmt::format("setting \"ad_fill_rate\" must be from 0 to 1, not {}", rate);
            return false;
        }
        s.ad_fill_rate = rate;
        return true;
    }
    // No branch took the key, so a misspelt name is an error instead of being ignored. A new
    // setting needs its own branch above.
    error = fmt::format("unknown setting \"{}\"", key);
    return false;
}

std::string secret(const std::string& value) {
    return value.empty() ? "(not set)" : "(set)";
}

}  // namespace

std::optional<Settings> Settings::fromJson(std::string_view text, std::string& error) {
    // The reader ends at a NUL byte; nothing may follow the document unseen.
    if (text.find('\0') != std::string_view::npos) {
        error = "the settings hold bytes after the JSON document (a NUL byte)";
        return std::nullopt;
    }
    // A key given twice would leave one of its values unread without a word.
    std::vector<std::set<std::string>> objects;
    std::string twice;
    std::string twiceIn;
    std::vector<std::string> keyPath;
    // The parser calls this for its events. objects is a stack with one set of keys per open
    // object, so two different objects may use the same key. For {"channel":"a","channel":"b"} the
    // second insert fails and twice becomes "channel"; later repeats do not replace it.
    auto noteKeys = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) objects.emplace_back();
        if (event == json::parse_event_t::object_end && !objects.empty()) objects.pop_back();
        if (event == json::parse_event_t::key && !objects.empty()) {
            const std::string key = parsed.get<std::string>();
            if (!objects.back().insert(key).second && twice.empty()) {
                twice = key;
                if (objects.size() > 1) twiceIn = "attribution_tokens";
            }
        }
        // Returning false would drop the value from the document; the repeat is reported after
        // parsing instead.
        return true;
    };
    // With exceptions off, a syntax error gives a discarded value instead of a throw.
    json doc = json::parse(text.begin(), text.end(), noteKeys, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        error = "the settings are not valid JSON";
        return std::nullopt;
    }
    if (!twice.empty()) {
        error = twiceIn.empty()
                    ? fmt::format("setting \"{}\" is given twice", twice)
                    : fmt::format("setting \"{}\": \"{}\" is given twice", twiceIn, twice);
        return std::nullopt;
    }
    // An array is valid JSON too, and items() would walk it with its indices as keys, giving a
    // misleading unknown setting "0".
    if (!doc.is_object()) {
        error = fmt::format("the settings must be a JSON object, not {}", typeName(doc));
        return std::nullopt;
    }
    Settings s;
    // The default json object is sorted by key, so with several bad settings the message is about
    // the alphabetically first one, not the first in the document.
    for (const auto& [key, value] : doc.items())
        if (!readKey(s, key, value, error)) return std::nullopt;
    return s;
}

std::optional<Settings> Settings::load(const std::string& path, std::string& error) {
    const std::optional<std::string> text = readTextFile(path);
    if (!text) {
        error = fmt::format("the settings file {} cannot be read", path);
        return std::nullopt;
    }
    auto s = fromJson(*text, error);
    // fromJson knows no file, so the path is put in front here.
    if (!s) error = fmt::format("{}: {}", path, error);
    return s;
}

// Only position ties the arguments to the names in the format text, so both must keep the same
// order. A new setting has to be added to both, and a secret one has to pass through secret().
std::string Settings::describeRedacted() const {
    std::string tokens;
    // The comma goes in front of each entry but the first: a token for "login" and an empty one
    // for "pay" give login=(set),pay=(not set).
    for (const auto& [kind, token] : attribution_tokens)
        tokens += fmt::format("{}{}={}", tokens.empty() ? "" : ",", kind, secret(token));
    std::string countries;
    for (const auto& c : paypal_country) countries += (countries.empty() ? "" : ",") + c;
    std::string origins;
    for (const auto& o : cors_origins) origins += (origins.empty() ? "" : ",") + o;
    return fmt::format(
        "backend_url={} game_code={} channel={} package_name={} ad_service_key={} "
        "reward_unit_id={} inter_unit_id={} attribution_tokens=[{}] support_email={} "
        "display_name=\"{}\" paypal_country=[{}] country={} need_delete={} is_test={} ad_test={} "
        "ad_fill_rate={} cors_origins=[{}]",
        backend_url.empty() ? "(offline)" : backend_url, game_code, channel, package_name,
        secret(ad_service_key), reward_unit_id, inter_unit_id, tokens, support_email, display_name,
        countries, country.empty() ? "(locale)" : country, need_delete, is_test, ad_test,
        ad_fill_rate, origins);
}
