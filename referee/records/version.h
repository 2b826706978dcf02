// The referee's version, printed by --version and written into every record.
#pragma once

namespace Pebblon::Referee {

inline constexpr const char* REFEREE_VERSION = "1.1.0";

// The layout of a game record; raised whenever a field changes meaning or goes.
inline constexpr int RECORD_FORMAT_VERSION = 2;

}  // namespace Pebblon::Referee
