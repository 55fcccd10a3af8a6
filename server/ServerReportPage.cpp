/*
 * Builds a self-contained HTML page with the back end's totals, charts and latest configuration.
 * Control runs in two stages: readPage fills a PageData from fixed queries within one read
 * transaction, then render turns it into markup without touching the database. Counts keyed by
 * time go through binned, which parses their text keys and lines the series up on shared bins, and
 * then to barChart, which draws them as inline SVG. Stored text passes through escape on its way
 * into the page.
 */
#include "server/ServerReportPage.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ch::server {
namespace {

using Counts = std::vector<std::pair<std::string, int64_t>>;

struct PageData {
    Counts eventsByHour;  // "YYYY-MM-DDTHH"
    Counts eventsByCode;
    Counts newPlayersByDay;
    Counts activePlayersByDay;
    int64_t players = 0, events = 0, progress = 0;
    bool hasConfig = false;
    std::string configSince, configDocument;
};

constexpr const char* kEventColour = "#1a63c6";
constexpr const char* kCodeColour = "#7a4fc9";
constexpr const char* kNewColour = "#e8710a";
constexpr const char* kActiveColour = "#1a9c5b";

// Bins further apart than this are drawn without the empty ones between them.
constexpr int64_t kMaxFilledBins = 800;

// Fits text for element content and double-quoted attributes; a single quote passes unchanged, so
// single-quoted attributes are not covered. Apply it once, as a second pass would escape the
// ampersands of the first.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

bool readCounts(ReadSession& db, const char* sql, Counts& out, std::string* error) {
    return db.query(
        sql, [&](const ResultRow& row) { out.emplace_back(row.text(0), row.integer(1)); }, error);
}

bool readTotal(ReadSession& db, const char* sql, int64_t& out, std::string* error) {
    return db.query(
        sql, [&](const ResultRow& row) { out = row.integer(0); }, error);
}

// Keys are cut from the receive time: the first 13 characters of "2024-05-01T12:30:00.123Z" are
// "2024-05-01T12", the first 10 the day. In this format text order is time order. UNION ALL keeps
// repeats, but COUNT(DISTINCT user_id) evens them out: three events and a report from one player
// on one day count as one active player.
bool readPage(ReadSession& db, PageData& data, std::string* error) {
    return readCounts(db,
                      "SELECT substr(received_at, 1, 13), COUNT(*) FROM events GROUP BY 1 "
                      "ORDER BY 1",
                      data.eventsByHour, error) &&
           readCounts(db,
                      "SELECT operate_id, COUNT(*) FROM events GROUP BY operate_id "
                      "ORDER BY operate_id",
                      data.eventsByCode, error) &&
           readCounts(db,
                      "SELECT substr(first_seen, 1, 10), COUNT(*) FROM players GROUP BY 1 "
                      "ORDER BY 1",
                      data.newPlayersByDay, error) &&
           // A player is active on a day it sent an event or a progress report.
           readCounts(db,
                      "SELECT day, COUNT(DISTINCT user_id) FROM ("
                      "SELECT substr(received_at, 1, 10) AS day, user_id FROM events "
                      "UNION ALL "
                      "SELECT substr(received_at, 1, 10) AS day, user_id FROM progress_reports"
                      ") AS sent WHERE user_id <> '' GROUP BY day ORDER BY day",
                      data.activePlayersByDay, error) &&
           readTotal(db, "SELECT COUNT(*) FROM players", data.players, error) &&
           readTotal(db, "SELECT COUNT(*) FROM events", data.events, error) &&
           readTotal(db, "SELECT COUNT(*) FROM progress_reports", data.progress, error) &&
           db.query(
               "SELECT served_since, document FROM served_configs ORDER BY id DESC LIMIT 1",
               [&](const ResultRow& row) {
                   data.hasConfig = true;
                   data.configSince = row.text(0);
                   data.configDocument = row.text(1);
               },
               error);
}

// Seconds since 1970 of "YYYY-MM-DD" or "YYYY-MM-DDTHH"; nothing for other text.
std::optional<int64_t> secondsOf(const std::string& key) {
    int year = 0, month = 0, day = 0, hour = 0;
    char rest = 0;
    // The closing %c catches trailing text by raising the number of items read: "2024-05-01T12Z"
    // gives five instead of four and is refused.
    int n = key.size() > 10
                ? std::sscanf(key.c_str(), "%4d-%2d-%2dT%2d%c", &year, &month, &day, &hour, &rest)
                : std::sscanf(key.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest);
    if (n != (key.size() > 10 ? 4 : 3) || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    // timegm takes the fields as UTC, where mktime would apply the machine's time zone. It also
    // carries days past a month's end into the next month: "2024-02-31" comes out as 2 March.
    return static_cast<int64_t>(timegm(&tm));
}

std::string keyOf(int64_t seconds, bool hourly) {
    time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return hourly ? fmt::format("{:04}-{:02}-{:02}T{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                                tm.tm_mday, tm.tm_hour)
                  : fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Counts by bin, every bin from the first to the last when they are not too many.
struct Bins {
    std::vector<std::string> labels;
    // values[s][i] belongs to series s and labels[i], so each inner vector is as long as labels.
    std::vector<std::vector<int64_t>> values;  // per series
};

// Hour keys can be gathered into days: with hourly false, "2024-05-01T09" and "2024-05-01T17" are
// both cut to "2024-05-01" and their counts add up in one slot. A key that secondsOf refuses is
// left out of the chart.
Bins binned(const std::vector<const Counts*>& series, bool hourly) {
    const int64_t step = hourly ? 3600 : 86400;
    std::map<int64_t, std::vector<int64_t>> byTime;
    for (size_t s = 0; s < series.size(); ++s) {
        for (const auto& [key, count] : *series[s]) {
            auto seconds = secondsOf(key.substr(0, hourly ? 13 : 10));
            if (!seconds) continue;
            // Times are held as multiples of step, so that the filling loop below, which moves by
            // step, meets each stored one exactly.
            auto& slot = byTime[*seconds - *seconds % step];
            slot.resize(series.size());
            slot[s] += count;
        }
    }
    Bins bins;
    bins.values.resize(series.size());
    if (byTime.empty()) return bins;
    const int64_t first = byTime.begin()->first, last = byTime.rbegin()->first;
    auto add = [&](int64_t at) {
        bins.labels.push_back(keyOf(at, hourly));
        auto found = byTime.find(at);
        for (size_t s = 0; s < series.size(); ++s)
            bins.values[s].push_back(found == byTime.end() ? 0 : found->second[s]);
    };
    // A span of 799 steps is still filled, giving 800 bins. From 800 steps on the bins with data
    // stand side by side, and distance along the axis no longer shows elapsed time.
    if ((last - first) / step < kMaxFilledBins) {
        for (int64_t at = first; at <= last; at += step) add(at);
    } else {
        for (const auto& entry : byTime) add(entry.first);
    }
    return bins;
}

// A round top for the axis: 1, 2 or 5 times a power of ten.
int64_t niceTop(int64_t most) {
    // Keeps the result at 1 or more, which barChart needs because it divides by it.
    if (most <= 1) return 1;
    int64_t power = 1;
    while (power * 10 < most) power *= 10;
    // By now most is no more than ten times power, so one of the factors fits. For 37 power is 10
    // and the answer 50; for 100 power is also 10 and the answer 100.
    for (int64_t f : {1, 2, 5, 10})
        if (f * power >= most) return f * power;
    return most;
}

// Entries stand in the same order as the lists in Bins::values. The colour goes into the markup
// unescaped, so it has to be fixed text like the constants above.
struct Series {
    std::string name;
    std::string colour;
};

// Vertical bars, one group per bin and one bar per series, with a value axis and at most a
// dozen labels under the bins.
std::string barChart(const std::string& id, const Bins& bins, const std::vector<Series>& series) {
    constexpr double width = 960, height = 280, left = 56, right = 12, top = 14, bottom = 44;
    const double plotW = width - left - right, plotH = height - top - bottom;
    int64_t most = 0;
    for (const auto& values : bins.values)
        for (int64_t v : values) most = std::max(most, v);
    const int64_t axisTop = niceTop(most);
    const size_t n = bins.labels.size();
    std::string svg = fmt::format(
        "<svg class=\"chart\" data-chart=\"{}\" viewBox=\"0 0 {} {}\" width=\"{}\" "
        "height=\"{}\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">\n",
        id, width, height, width, height);
    // Whole-number steps: as many as divide the top evenly, at most five.
    int ticks = 1;
    // A top of 50 gets five steps of 10, a top of 2 gets two steps and a top of 1 a single one, so
    // the grid labels are exact whole numbers.
    for (int t : {5, 4, 2})
        if (axisTop % t == 0 && axisTop >= t) {
            ticks = t;
            break;
        }
    for (int tick = 0; tick <= ticks; ++tick) {
        const double y = top + plotH - plotH * tick / ticks;
        svg += fmt::format(
            "<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" class=\"grid\"/>"
            "<text x=\"{}\" y=\"{:.1f}\" class=\"axis\" text-anchor=\"end\">{}</text>\n",
            left, y, width - right, y, left - 6, y + 4, axisTop * tick / ticks);
    }
    // Leaves before plotW is divided by n; the grid alone is drawn, as happens when no key could
    // be parsed.
    if (n == 0) return svg + "</svg>\n";
    // A few bins stay narrow rather than fill the width.
    const double group = std::min(plotW / static_cast<double>(n), 90.0);
    const double gap = group > 6 ? group * 0.15 : 0;
    const double barW = (group - gap) / static_cast<double>(series.size());
    // Rounds n / 12 up: 24 bins label every second one and 25 every third, which makes 12 and 9
    // labels.
    const size_t labelEvery = std::max<size_t>(1, (n + 11) / 12);
    for (size_t i = 0; i < n; ++i) {
        const double x0 = left + group * static_cast<double>(i) + gap / 2;
        for (size_t s = 0; s < series.size(); ++s) {
            const int64_t value = bins.values[s][i];
            const double h = plotH * static_cast<double>(value) / static_cast<double>(axisTop);
            svg += fmt::format(
                "<rect class=\"bar\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
                "fill=\"{}\"><title>{} {}: {}</title></rect>\n",
                x0 + barW * static_cast<double>(s), top + plotH - h, std::max(barW, 0.5), h,
                series[s].colour, escape(bins.labels[i]), escape(series[s].name), value);
        }
        if (i % labelEvery == 0) {
            std::string label = bins.labels[i];
            // "2024-05-01T12" becomes "05-01 12:00"; a day label has 10 characters and stays
            // whole.
            if (label.size() > 10) label = label.substr(5, 5) + " " + label.substr(11) + ":00";
            svg += fmt::format("<text x=\"{:.1f}\" y=\"{}\" class=\"axis\">{}</text>\n", x0,
                               height - bottom + 18, escape(label));
        }
    }
    if (series.size() > 1) {
        double x = left;
        for (const auto& s : series) {
            svg += fmt::format(
                "<rect x=\"{:.0f}\" y=\"{}\" width=\"12\" height=\"12\" fill=\"{}\"/>"
                "<text x=\"{:.0f}\" y=\"{}\" class=\"axis\">{}</text>\n",
                x, height - 14, s.colour, x + 16, height - 3, escape(s.name));
            // The width of the drawn text is not known here, so 8 units a byte is an estimate:
            // "new players" moves the next swatch by 24 + 88 = 112.
            x += 24 + 8 * static_cast<double>(s.name.size());
        }
    }
    return svg + "</svg>\n";
}

// One horizontal bar per event code, longest for the most sent.
std::string codeChart(const Counts& codes) {
    constexpr double width = 960, row = 22, left = 80, right = 90;
    const double height = row * static_cast<double>(codes.size()) + 8;
    // Starts at 1 so that the division below cannot be by zero.
    int64_t most = 1;
    for (const auto& entry : codes) most = std::max(most, entry.second);
    std::string svg = fmt::format(
        "<svg class=\"chart\" data-chart=\"events-by-code\" viewBox=\"0 0 {} {}\" width=\"{}\" "
        "height=\"{}\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">\n",
        width, height, width, height);
    double y = 4;
    for (const auto& [code, count] : codes) {
        // The largest count fills 790 units, and the right margin leaves room for the number after
        // it. Bars keep the order of the query, which is by code and not by size.
        const double w =
            (width - left - right) * static_cast<double>(count) / static_cast<double>(most);
        svg += fmt::format(
            "<text x=\"{}\" y=\"{:.0f}\" class=\"axis\" text-anchor=\"end\">{}</text>"
            "<rect class=\"bar\" x=\"{}\" y=\"{:.0f}\" width=\"{:.1f}\" height=\"{:.0f}\" "
            "fill=\"{}\"><title>{}: {}</title></rect>"
            "<text x=\"{:.1f}\" y=\"{:.0f}\" class=\"axis\">{}</text>\n",
            left - 8, y + 15, escape(code), left, y + 2, std::max(w, 1.0), row - 6, kCodeColour,
            escape(code), count, left + w + 6, y + 15, count);
        y += row;
    }
    return svg + "</svg>\n";
}

// The false turns parse exceptions off, so a document that is not JSON is shown as stored. Ordered
// JSON keeps the keys in the document's own order.
std::string configText(const std::string& document) {
    auto parsed = nlohmann::ordered_json::parse(document, nullptr, false);
    if (parsed.is_discarded()) return document;
    return parsed.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string render(const PageData& data, const std::string& source, const std::string& madeAt) {
    // Kept out of fmt::format, which would take the braces of the style rules for replacement
    // fields. The policy line blocks scripts, images and outside style sheets, so an addition that
    // needs one must change it too.
    std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>Cube Harbor back end report</title>
<style>
body { font-family: sans-serif; margin: 24px; color: #222; background: #fafafa; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; }
.summary span { display: inline-block; margin-right: 24px; font-size: 15px; }
.chart { background: #fff; border: 1px solid #ddd; max-width: 100%; height: auto; }
.grid { stroke: #e4e4e4; stroke-width: 1; }
.axis { font-size: 11px; fill: #555; }
.empty { color: #777; font-style: italic; }
pre { background: #fff; border: 1px solid #ddd; padding: 12px; overflow: auto; max-height: 640px; }
</style>
</head>
<body>
<h1>Cube Harbor back end report</h1>
)";
    page += fmt::format("<p>{} &middot; made {}</p>\n", escape(source), escape(madeAt));
    page += fmt::format(
        "<p class=\"summary\"><span>Players: <b id=\"players\">{}</b></span><span>Events: <b "
        "id=\"events\">{}</b></span><span>Progress reports: <b id=\"progress\">{}</b></span></p>\n",
        data.players, data.events, data.progress);

    // Hours while the events span three days or less, else days.
    bool hourly = true;
    if (!data.eventsByHour.empty()) {
        auto first = secondsOf(data.eventsByHour.front().first);
        auto last = secondsOf(data.eventsByHour.back().first);
        // First and last hours exactly 72 hours apart still count as hourly, 73 bins in all. A key
        // that cannot be parsed also leaves it hourly; those tests come first because *first and
        // *last must not be read then.
        hourly = !first || !last || *last - *first <= 72 * 3600;
    }
    page += fmt::format("<h2>Events over time (per {})</h2>\n", hourly ? "hour, UTC" : "day, UTC");
    if (data.eventsByHour.empty()) {
        page += "<p class=\"empty\">No events yet.</p>\n";
    } else {
        page += barChart("events-over-time", binned({&data.eventsByHour}, hourly),
                         {{"events", kEventColour}});
    }
    page += "<h2>Events by code</h2>\n";
    page += data.eventsByCode.empty() ? "<p class=\"empty\">No events yet.</p>\n"
                                      : codeChart(data.eventsByCode);
    page += "<h2>Players per day (UTC)</h2>\n";
    if (data.newPlayersByDay.empty() && data.activePlayersByDay.empty()) {
        page += "<p class=\"empty\">No players yet.</p>\n";
    } else {
        // The names must stand in the order of the lists given to binned. A day found in one list
        // alone gets a zero for the other.
        page += barChart("players-per-day",
                         binned({&data.newPlayersByDay, &data.activePlayersByDay}, false),
                         {{"new players", kNewColour},
                          {"active players (sent an event or a report)", kActiveColour}});
    }
    page += "<h2>Latest configuration</h2>\n";
    if (!data.hasConfig) {
        page += "<p class=\"empty\">No server has started on this database yet.</p>\n";
    } else {
        // The document is indented first and escaped second: with its quotes escaped it would no
        // longer parse as JSON.
        page += fmt::format(
            "<p>Answered by <code>/api/client/config</code> since {}:</p>\n<pre "
            "id=\"configuration\">{}</pre>\n",
            escape(data.configSince), escape(configText(data.configDocument)));
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace

// Apart from escaping, source is printed as given, so a target holding a password has to pass
// through printableTarget beforehand.
std::optional<std::string> buildReportPage(ServerDatabase& db, const std::string& source,
                                           const std::string& madeAt, std::string* error) {
    PageData data;
    // Rendering waits until read has returned, so the transaction is not held while the markup is
    // built, and a failed read discards the partly filled data.
    if (!db.read([&](ReadSession& session) { return readPage(session, data, error); }, error))
        return std::nullopt;
    return render(data, source, madeAt);
}

}  // namespace ch::server
