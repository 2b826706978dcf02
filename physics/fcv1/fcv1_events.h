// Contacts on the fcv1 ice event by event: the moving stones are carried
// along their table paths to the next moment two stones may touch, a
// touching pair that closes gets the contact impulse (fcv1_contact.h), and
// so on until every stone rests. A resting stone struck while it touches
// another, and a cascade that outlasts the event budget, are handed to plain
// stepping from where the events left the stones.
#pragma once

#include <span>

#include "physics/fcv1/fcv1_path.h"
#include "physics/fcv1/fcv1_tables.h"
#include "physics/removal_limits.h"

namespace Pebblon {

struct Fcv1EventStone {
    Fcv1Moving m;
    int flagWord;  // board flag word: colour and protection
    bool moving;
    bool inPlay;
};

enum class Fcv1Outcome {
    Settled,   // every stone rests; those out of play have inPlay cleared
    Void,      // a protected stone left play
    HandOver,  // a struck stone touches another, or the events ran past the budget: the
               // stones are where they got to, for plain stepping to finish
};

inline constexpr int FCV1_EVENT_BUDGET = 400;  // iterations of the event loop

Fcv1Outcome fcv1ResolveEvents(const Fcv1Tables& tables, std::span<Fcv1EventStone> stones, const RemovalLimits& limits,
                              int budget = FCV1_EVENT_BUDGET);

}  // namespace Pebblon
