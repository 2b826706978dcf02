// One server line read into JSON at a bounded cost. The client builds only
// the fields it reads (a whitelist of names, wherever they stand), so an
// update's `last_move` with its trajectory, or any field a server adds, costs
// the time to scan it and no memory; nesting is bounded while scanning, so a
// line of brackets neither grows the parser's stacks nor reaches a recursive
// walk (a dump, a destructor) afterwards.
#pragma once

#include <cstddef>
#include <string>

#include "client/json/json_fields.h"

namespace Pebblon {

// Containers inside one another in a line, the skipped ones included. The
// deepest field the client reads (update.state.stones.team0[i].position.x)
// is six levels down.
inline constexpr int MAX_MESSAGE_DEPTH = 32;
// Values kept from one line: an update has about 80, `is_ready` about 50.
inline constexpr std::size_t MAX_KEPT_VALUES = 4096;

// Parses one line into an object holding the fields the client reads. A line
// that is not one JSON object, nests deeper than MAX_MESSAGE_DEPTH or keeps
// more than MAX_KEPT_VALUES values is a ProtocolError.
Json parseMessage(const std::string& line);

}  // namespace Pebblon
