// The newer servers' simulator (`fcv1`): per 1 ms step their ice on every
// stone, then one Box2D step, until every stone rests; stones leave play at
// their lines while moving and short of the hog line once all rest. It runs
// in their library's frame and order and in single precision, as they do;
// stones come in and go out in the record's frame.
#pragma once

#include <array>

#include "referee/physics/fcv1/fcv1_world_layout.h"
#include "referee/physics/server_frame.h"
#include "referee/physics/stone_paths.h"
#include "referee/physics/throw_result.h"

namespace Pebblon::Referee {

// The servers' sheet tests, in their frame.
bool fcv1OutWhileMoving(Point server);  // touches a side line, wholly past the back line or behind the back board
bool fcv1ShortOfHog(Point server);      // has not wholly crossed the far hog line
bool fcv1InHouse(Point server);
bool fcv1InFreeGuardZone(Point server);  // not in the house, wholly in front of the tee line
// The same tests under either servers' lines.
bool fcv1OutWhileMoving(Point server, SheetLines lines);
bool fcv1OutAtRest(Point server, SheetLines lines);
bool fcv1ShortOfHog(Point server, SheetLines lines);

// Delivers stone `slot` from the servers' release point with `shot` (after
// noise, record frame) among the stones in play, in the world the servers'
// library lays out for `end`. Stones short of the hog line at the end are out
// of play in the result, whoever threw them.
ThrowResult simulateFcv1Throw(const EndStones& before, int slot, const Shot& shot, const EndContext& end,
                              StonePathRecorder* recorder = nullptr);
// The same in the first end, the second team holding the hammer.
inline ThrowResult simulateFcv1Throw(const EndStones& before, int slot, const Shot& shot,
                                     StonePathRecorder* recorder = nullptr) {
    return simulateFcv1Throw(before, slot, shot, EndContext{}, recorder);
}

}  // namespace Pebblon::Referee
