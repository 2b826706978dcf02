// The wall-clock time in UTC as text, for records and messages.
#pragma once

#include <ctime>
#include <string>

namespace Pebblon::Referee {

// Now, formatted by strftime's `format` (at most 63 characters of output).
inline std::string utcNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &utc);
    return buffer;
}

}  // namespace Pebblon::Referee
