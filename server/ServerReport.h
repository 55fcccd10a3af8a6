// The summary that `cubeharbor-server report` prints: the registered players with every
// field they sent, event counts per operate id, progress report counts and payout requests
// (their addresses redacted).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ServerDatabase.h"

namespace ch::server {

// With records, every event and progress report is listed too, with its fields in order.
std::optional<nlohmann::ordered_json> buildReport(ServerDatabase& db, bool withRecords,
                                                  std::string* error);

// Every payout request, oldest first, with the player's whole payment address: what
// `cubeharbor-server payouts` prints for the operator who pays them. Nothing else shows the
// address whole.
std::optional<nlohmann::ordered_json> buildPayoutList(ServerDatabase& db, std::string* error);

// A payment address as the report shows it: "m***@example.com"; "***" for anything else.
std::string redactAccount(const std::string& account);

// Text form of a report; bytes that are not UTF-8 become U+FFFD.
std::string reportText(const nlohmann::ordered_json& report);

}  // namespace ch::server
