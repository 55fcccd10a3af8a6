// The page that `cubeharbor-server report --html` writes: events over time and by code,
// players per day and the latest configuration served, drawn as inline SVG so that the page
// opens anywhere with nothing to fetch.
#pragma once

#include <optional>
#include <string>

#include "server/ServerDatabase.h"

namespace ch::server {

// source names the database on the page (give it without a password); madeAt is the time
// the page says it was made. Everything comes from one consistent read.
std::optional<std::string> buildReportPage(ServerDatabase& db, const std::string& source,
                                           const std::string& madeAt, std::string* error);

}  // namespace ch::server
