// Reading the servers' JSON messages field by field. A field that is missing
// or of the wrong kind is a ProtocolError naming where it was expected: the
// game cannot be played on a guess.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace Pebblon {

using Json = nlohmann::json;

class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The member `name` of the object `in`, whose path in the message is `where`.
const Json& member(const Json& in, const char* name, const std::string& where);
double finiteNumber(const Json& in, const char* name, const std::string& where);
int integerIn(const Json& in, const char* name, const std::string& where, int lo, int hi);
bool boolean(const Json& in, const char* name, const std::string& where);
std::string text(const Json& in, const char* name, const std::string& where);

// "team0" -> 0, "team1" -> 1.
int teamIndex(const Json& in, const char* name, const std::string& where);

inline const char* const TEAM_NAMES[2] = {"team0", "team1"};

}  // namespace Pebblon
