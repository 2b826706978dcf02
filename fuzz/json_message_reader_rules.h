// What must hold when the referee's readers of a JSON engine's lines (and of
// the states `simulate` is given) meet whatever a hostile engine might
// write. The input is one line; it goes through the message reader for each
// command an engine sends, the move and player-order checks, and the state
// reader. Returns the first broken rule as text, or nullptr when all hold.
//
// Rules: an accepted move is a concession or a shot with a finite velocity in
// single precision; an accepted player order holds 0 to 3 once each; an
// accepted state writes back as JSON that reads to the same JSON again.
#pragma once

#include <cmath>
#include <string>

#include "referee/protocol/json/json_messages.h"

namespace Pebblon::Fuzzing {

inline const char* jsonMessageReaderFault(const std::string& line) {
    using Json = nlohmann::json;
    using namespace Referee;
    std::string problem;
    for (const char* cmd : {"dc_ok", "ready_ok", "move"}) {
        const std::optional<Json> message = readClientMessage(line, cmd, &problem);
        if (!message) continue;
        if (!message->is_object()) return "a message that is not an object";
        if (const auto order = playerOrderOf(*message, &problem)) {
            int seen = 0;
            for (int p : *order) {
                if (p < 0 || p > 3) return "a player out of 0 to 3";
                seen |= 1 << p;
            }
            if (seen != 0xf) return "a player order that is not a permutation";
        }
        if (const auto move = serverMoveFromJson(message->value("move", Json()), &problem))
            if (!move->concede &&
                !(std::isfinite(static_cast<float>(move->shot.vx)) && std::isfinite(static_cast<float>(move->shot.vy))))
                return "a shot whose velocity is not finite";
    }
    const Json parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return nullptr;
    const Json* candidates[] = {&parsed, parsed.is_object() && parsed.contains("state") ? &parsed["state"] : nullptr};
    for (const Json* candidate : candidates) {
        if (!candidate) continue;
        const std::optional<ServerState> state = serverStateFromJson(*candidate, &problem);
        if (!state) continue;
        const Json written = serverStateJson(*state);
        const std::optional<ServerState> again = serverStateFromJson(written, &problem);
        if (!again) return "a state written that does not read back";
        if (serverStateJson(*again) != written) return "a state that changes when read back";
    }
    return nullptr;
}

}  // namespace Pebblon::Fuzzing
