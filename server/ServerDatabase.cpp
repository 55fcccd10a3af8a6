#include "server/ServerDatabase.h"

#include "server/PostgresServerDatabase.h"
#include "server/SqliteServerDatabase.h"

namespace ch::server {

bool isPostgresTarget(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string printableTarget(const std::string& target) {
    if (!isPostgresTarget(target)) return target;
    std::string out = target;
    size_t start = out.find("://") + 3;
    // libpq ends the credentials at the first '@' before any '/', so a password may hold
    // '?' (and a mistyped one '/' or '@'): all from the first ':' to the last '@' before
    // the path is hidden.
    size_t first = out.find('@', start);
    size_t at = first == std::string::npos ? first : out.rfind('@', out.find('/', first));
    if (at != std::string::npos && at > start) {
        size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    // The same for a password given as a parameter.
    for (size_t pos = out.find("password="); pos != std::string::npos;
         pos = out.find("password=", pos + 1)) {
        size_t valueStart = pos + 9;
        size_t valueEnd = out.find('&', valueStart);
        if (valueEnd == std::string::npos) valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "***");
    }
    return out;
}

std::unique_ptr<ServerDatabase> openServerDatabase(const std::string& target, bool create,
                                                   int poolSize, std::string* error) {
    if (isPostgresTarget(target)) {
        return PostgresServerDatabase::open(target, create, poolSize, error);
    }
    return SqliteServerDatabase::open(target, create, error);
}

}  // namespace ch::server
