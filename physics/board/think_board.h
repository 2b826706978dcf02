// ThinkBoard: the flat, copyable position record the search plays on.
//
// Colour 0 throws first in the current end; the colour about to throw is
// 1 - (shotsLeft mod 2). Stones are kept sorted by distance from the tee so
// readers find the nearest and the in-house stones without sorting.
#pragma once

#include <cstdint>

#include "physics/game_rules.h"
#include "physics/ice.h"
#include "physics/sheet.h"

namespace Pebblon::FastSimulator {
struct ShotState;
}

namespace Pebblon::Brumo {

// Flag word bits of a stone slot.
inline constexpr int FLAG_COLOUR = 1;        // the stone's colour
inline constexpr int FLAG_GUARD_ZONE = 4;    // outside the house, in front of the tee line
inline constexpr int FLAG_PROTECTED = 8;     // may not be removed by the current shot
inline constexpr int FLAG_CENTRE_LINE = 16;  // must also come to rest on the centre line (ProtectionRule::CentreLine)

// Guard zone: y below the tee line by more than a radius.
inline constexpr double GUARD_ZONE_Y = -STONE_RADIUS;

inline constexpr int HASH_LEVELS = 12;
inline constexpr int STONES_PER_COLOUR = 8;  // stones each side throws in an end

// What makeMove reports.
inline constexpr int MOVE_UNCHANGED = 0;  // board as it was: the stone left play untouched, or a void shot
inline constexpr int MOVE_RESTED = 1;     // the stone rests in play without contact; lastSlot holds it
inline constexpr int MOVE_COLLIDED = 2;   // at least one collision; stones rebuilt

struct ThinkBoard {
    int endsLeft;      // ends after the current one
    int shotsLeft;     // shots after the one about to be thrown (0..15)
    int scoreDiff;     // colour 0's lead in the game so far
    int endScore;      // end score as the stones lie, colour 0's view
    int ownColour;     // the colour the program plays in this end
    int endPlan;       // plan assumed for the program
    int opponentPlan;  // plan assumed for the opponent
    // The protection bound of the rules played (GameRules): while more
    // shots than this are left, stones are marked and protected.
    int freeGuardEndShotsLeft = STANDARD_RULES.freeGuardEndShotsLeft();
    uint64_t hash[HASH_LEVELS];  // Zobrist keys, [0] finest
    fPosXYRT<double> stones[2][STONES_PER_COLOUR];
    int inHouse[2];
    int count[2];
    int flags[2][STONES_PER_COLOUR];
    int lastSlot;  // slot of the last stone thrown without contact, -1 after set-up
    // Which stones the rules played protect (GameRules); set with the bound.
    ProtectionRule protection = ProtectionRule::OpponentGuards;
    double frontY;  // lower bound of every stone's y; 999.0 on an empty sheet
    // The ice the board plays (physics/ice.h): it throws the board's shots,
    // in its own units and with its own noise, and says how far from the tee
    // a stone is in the house. Set once when the board is set up, before the
    // first stone is pushed; clear() keeps it, as it is no part of the position.
    const Ice* ice = nullptr;

    // Sorted insertion by r, for setting up a position: flags, keys,
    // endScore, lastSlot and frontY follow with deriveFromStones once every
    // stone is placed.
    void pushStone(int colour, double x, double y);

    // Flags (colour, the protection rule's marks for the next shot), keys,
    // frontY and endScore recomputed from the stones; at least one stone is
    // on the sheet.
    void deriveFromStones();

    // The one write-back of a shot's result: every stone comes off the
    // sheet, then `place(push)` puts back those at rest, calling
    // push(colour, x, y) for each. Flags and the other derived data follow
    // with updateAfterShot.
    template <class Place>
    void replaceStones(Place place) {
        inHouse[0] = inHouse[1] = 0;
        count[0] = count[1] = 0;
        place([this](int colour, double x, double y) { pushStone(colour, x, y); });
    }

    // Sorted insertion that moves each slot's flag word with its stone and
    // gives the new slot the flag word `flag`; returns the slot used.
    int insertStone(int colour, double x, double y, int flag);

    // Throws one shot with execution noise drawn from the thrower's `state`
    // (physics/shot_state.h, which also holds its contact rule and
    // diagnostics) and counts it as thrown; returns MOVE_UNCHANGED,
    // MOVE_RESTED or MOVE_COLLIDED. Afterwards the board is whole: with
    // shots left, shotsLeft is one less and flags, keys, frontY and endScore
    // are those of the new position (updateAfterShot); after the last shot
    // of the end (shotsLeft 0, which stays) endScore is the end's result.
    int makeMove(const fMoveXY<double>& shot, FastSimulator::ShotState& state);

    // The same shot thrown exactly as given, without execution noise and
    // without counting it: the stones only (what makeMove does between its
    // noise step and its update). Used by tests and offline checks; without
    // a state, under the closing contact rule with nobody reading the
    // diagnostics.
    int makeMoveExact(const fMoveXY<double>& shot, FastSimulator::ShotState& state);
    int makeMoveExact(const fMoveXY<double>& shot);

    // The colour about to throw, and the other one.
    int mover() const { return 1 - shotsLeft % 2; }
    int opponent() const { return shotsLeft % 2; }

    // endScore from stones and inHouse.
    void countEndScore();

    // All twelve keys recomputed from the stones on the sheet.
    void rehash();

    // The set-up state before stones are pushed: everything zero, lastSlot -1,
    // frontY 999.0, the standard rules' protection bound and rule; the ice
    // is kept.
    void clear();
};

// The rule sits in what was padding after lastSlot.
static_assert(sizeof(ThinkBoard) == 32 + 96 + 512 + 8 + 8 + 64 + 4 + 4 + 8 + 8);

// XORs one stone's contribution into the twelve keys.
void hashStone(uint64_t hash[HASH_LEVELS], int colour, double x, double y);

// Brings flags, keys, frontY and endScore up to date after makeMoveExact
// returned `result`; board.shotsLeft must already count the shot as thrown.
// The protection rules live here (physics/protection_rule.h): the stones the
// board's rule names are protected from the next shot while its bound allows.
void updateAfterShot(ThinkBoard& board, int result);

}  // namespace Pebblon::Brumo
