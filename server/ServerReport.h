// The summary that `cubeharbor-server report` prints: the registered players with every
// field they sent, event counts per operate id and progress report counts.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ServerDatabase.h"

namespace ch::server {

// With records, every event and progress report is listed too, with its fields in order.
std::optional<nlohmann::ordered_json> buildReport(ServerDatabase& db, bool withRecords,
                                                  std::string* error);

// Text form of a report; bytes that are not UTF-8 become U+FFFD.
std::string reportText(const nlohmann::ordered_json& report);

}  // namespace ch::server
