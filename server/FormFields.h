// Ordered name/value lists from URL-encoded text (query strings and form bodies). The order
// in which a client sent its fields is kept, duplicates included.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ch::server {

using FieldList = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&b=x%20y" into its fields, decoding %XX and '+'. A malformed escape is kept as
// it stands; empty pieces ("a=1&&b=2") are skipped; a piece without '=' has an empty value.
FieldList parseUrlEncoded(std::string_view text);

// The first field of that name, or nullptr.
const std::string* findField(const FieldList& fields, std::string_view name);

// The query part of a request target ("/path?query"), empty when there is none.
std::string_view queryOf(std::string_view target);

}  // namespace ch::server
