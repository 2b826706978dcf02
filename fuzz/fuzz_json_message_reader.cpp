// libFuzzer target: the referee's readers of what a JSON engine sends (and of
// the states `simulate` is given). The input is one line; it goes through the
// message reader for each command an engine sends, the move and player-order
// checks, and the state reader.
//
// Rules: an accepted move is a concession or a shot with a finite velocity in
// single precision; an accepted player order holds 0 to 3 once each; an
// accepted state writes back as JSON that reads to the same JSON again.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "referee/json_messages.h"

namespace {

using namespace Pebblon::Referee;
using Json = nlohmann::json;

void fault(const char* rule) {
    std::fprintf(stderr, "JSON message reader fault: %s\n", rule);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::string problem;
    for (const char* cmd : {"dc_ok", "ready_ok", "move"}) {
        const std::optional<Json> message = readClientMessage(line, cmd, &problem);
        if (!message) continue;
        if (!message->is_object()) fault("a message that is not an object");
        if (const auto order = playerOrderOf(*message, &problem)) {
            int seen = 0;
            for (int p : *order) {
                if (p < 0 || p > 3) fault("a player out of 0 to 3");
                seen |= 1 << p;
            }
            if (seen != 0xf) fault("a player order that is not a permutation");
        }
        if (const auto move = serverMoveFromJson(message->value("move", Json()), &problem)) {
            if (!move->concede &&
                !(std::isfinite(static_cast<float>(move->shot.vx)) && std::isfinite(static_cast<float>(move->shot.vy))))
                fault("a shot whose velocity is not finite");
        }
    }
    const Json parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return 0;
    for (const Json* candidate :
         {&parsed, parsed.is_object() && parsed.contains("state") ? &parsed["state"] : nullptr}) {
        if (!candidate) continue;
        const std::optional<ServerState> state = serverStateFromJson(*candidate, &problem);
        if (!state) continue;
        const Json written = serverStateJson(*state);
        const std::optional<ServerState> again = serverStateFromJson(written, &problem);
        if (!again) fault("a state written that does not read back");
        if (serverStateJson(*again) != written) fault("a state that changes when read back");
    }
    return 0;
}
