/*
 * Turns members of a parsed message into checked C++ values, or throws a ProtocolError that names
 * the field's path. Each typed reader goes through the same lookup, which settles that the
 * container is an object and that the field exists, before it tests the kind of value. The path
 * argument serves the error texts only and plays no part in the lookup.
 */
#include "client/json/json_fields.h"

#include <cmath>

#include "client/json/json_log_text.h"

namespace Pebblon {

namespace {

std::string path(const std::string& where, const char* name) { return where.empty() ? name : where + "." + name; }

}  // namespace

// The reference points into `in` and is valid only as long as that message. A null value counts as
// present, so callers can give null a meaning of its own, as readUpdate does for next_team.
const Json& member(const Json& in, const char* name, const std::string& where) {
    if (!in.is_object()) throw ProtocolError((where.empty() ? "the message" : where) + " is not an object");
    const auto found = in.find(name);
    if (found == in.end()) throw ProtocolError("missing field " + path(where, name));
    return *found;
}

double finiteNumber(const Json& in, const char* name, const std::string& where) {
    const Json& v = member(in, name, where);
    // The kind is tested first because get<double>() on a string or null would throw the library's
    // own error, without the path.
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw ProtocolError(path(where, name) + " must be a finite number");
    return v.get<double>();
}

// `hi` must not be negative, because the unsigned branch casts it. A number written as 3.0 is
// refused, since the library stores it as floating point.
int integerIn(const Json& in, const char* name, const std::string& where, int lo, int hi) {
    const Json& v = member(in, name, where);
    // Unsigned first: a large one read as signed would wrap into the range.
    const bool inRange = v.is_number_unsigned()
                             ? v.get<uint64_t>() <= static_cast<uint64_t>(hi) && int64_t{lo} <= v.get<int64_t>()
                             : v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
    if (inRange) return static_cast<int>(v.get<int64_t>());
    throw ProtocolError(path(where, name) + " must be an integer from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
}

bool boolean(const Json& in, const char* name, const std::string& where) {
    const Json& v = member(in, name, where);
    if (!v.is_boolean()) throw ProtocolError(path(where, name) + " must be true or false");
    return v.get<bool>();
}

std::string text(const Json& in, const char* name, const std::string& where) {
    const Json& v = member(in, name, where);
    if (!v.is_string()) throw ProtocolError(path(where, name) + " must be a string");
    return v.get<std::string>();
}

int teamIndex(const Json& in, const char* name, const std::string& where) {
    const std::string team = text(in, name, where);
    for (int t = 0; t < 2; ++t)
        if (team == TEAM_NAMES[t]) return t;
    throw ProtocolError(path(where, name) + " must be \"team0\" or \"team1\", not " + quotedForLog(team));
}

}  // namespace Pebblon
