// Baseline opponents that live inside the referee and share nothing with the
// player under test: how they choose a shot, aimed and judged with the
// game's physics and rules. Each protocol seats them through its own
// messages (`protocol/text/builtin_text_players.h`, `protocol/json/builtin_json_seat.h`),
// so a game treats them like any other player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "referee/physics/server_frame.h"
#include "referee/physics/sheet_geometry.h"
#include "referee/rules/game_profile.h"
#include "referee/rules/mixed_doubles.h"

namespace Pebblon::Referee {

// What a built-in player knows of its turn beyond the stones: what its
// protocol tells an engine, no more.
struct BuiltinTurn {
    EndContext end;           // the end, and the team with the hammer where the protocol names teams
    int64_t timeLeftMs = -1;  // the mover's clock; below zero when not told
    int stonesLeft = 1;       // the mover's stones still to throw in the regular ends, this one included
};

// The mover's stones left from shot `shotIndex` of end `end` (from 0) of a
// game of `ends` regular ends of `deliveries` stones each, that shot included.
int stonesLeftInGame(int shotIndex, int end, int ends, int deliveries = STONES_PER_END);

// The setup a built-in player chooses for a mixed-doubles end (every
// built-in alike, so that games are reproducible): `center_house`, keeping
// the last stone, and its power play (`pp_right`) in the last regular end if
// it has not used it.
EndSetup builtinSetup(int side, int end, int regularEnds, const PowerPlayEnds& used);

// The shot a built-in player ("builtin:greedy", "builtin:draw" or
// "builtin:mc") chooses for `stones` at shot `shotIndex` of an end (even:
// the side throwing first); nothing for another name.
std::optional<Shot> builtinShot(const std::string& playerArg, const GameProfile& profile, const EndStones& stones,
                                int shotIndex, const BuiltinTurn& turn = {});

// `builtin:draw`: always a tee draw with the spin that curls towards +x.
Shot teeDraw(PhysicsModel physics);

// `builtin:greedy`: tries a few draws and takeouts without noise and plays
// the one that leaves the best score for it if the end stopped there.
Shot greedyShot(const GameProfile& profile, const EndStones& stones, int shotIndex);
std::vector<Shot> greedyCandidates(const EndStones& stones, int shotIndex, PhysicsModel physics);
// Score for the side playing `shotIndex`, with a tie-break for the stone nearest the tee.
double greedyValue(const EndStones& stones, int shotIndex, PhysicsModel physics);

}  // namespace Pebblon::Referee
