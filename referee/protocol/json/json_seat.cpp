/*
 * Picks the kind of seat from the player argument: a built-in spec gives a player inside the
 * referee, anything else an engine, which alone takes the settings.
 */
#include "referee/protocol/json/json_seat.h"

#include "referee/protocol/json/builtin_json_seat.h"
#include "referee/protocol/json/json_engine_seat.h"

namespace Pebblon::Referee {

std::unique_ptr<JsonSeat> makeJsonSeat(const std::string& playerArg, const std::string& name,
                                       const PlayerSettings& settings) {
    if (isBuiltinSpec(playerArg)) return std::make_unique<BuiltinJsonSeat>(playerArg, name);
    return std::make_unique<JsonEngineSeat>(playerArg, name, settings);
}

}  // namespace Pebblon::Referee
