// The ice a board plays: how a shot runs on it (exactly, or as a thrower
// delivers it, with execution noise), how a shot is aimed on it (a draw to a
// point, a path through a point), where a resting stone is in play and how
// far from the tee a stone is still in the house. Two ices implement it: the
// old servers' (physics/classic/classic_ice.h) and the newer servers'
// (`fcv1`, physics/fcv1/fcv1_model.h); the game's profile picks one when a
// game is set up, and every board of that game refers to it.
//
// An ice is built once by whoever owns the game's context (the player's
// context, a test, a tool), is read-only while boards use it, and must
// outlive every board and copy of a board that refers to it. Nothing in it
// changes as shots are thrown, so every search thread reads it without a lock.
#pragma once

#include "physics/sheet.h"

namespace Pebblon {

namespace Brumo {
struct ThinkBoard;
}

namespace FastSimulator {
struct ShotState;
struct NoiseDraw;
}  // namespace FastSimulator

// An aimed shot before it is written into a shot record: its speed (in the
// ice's shot units) and its direction (rad, from +y towards +x).
struct ShotAim {
    double speed;
    double direction;
};

class Ice {
public:
    // m: a resting stone whose centre lies nearer the tee than this is in the
    // house (the house's radius plus a stone's), and counts for the score.
    double houseLimit() const { return houseLimit_; }

    // One throw on `board` as delivered: execution noise drawn from `state`,
    // then the shot exactly as it came out (what makeMoveExact does). The
    // board's stones only; ThinkBoard::makeMove counts the shot.
    virtual int throwShot(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                          FastSimulator::ShotState& state) const = 0;

    // The shot thrown exactly as given: MOVE_UNCHANGED, MOVE_RESTED or
    // MOVE_COLLIDED (physics/board/think_board.h).
    virtual int makeMoveExact(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                              FastSimulator::ShotState& state) const = 0;

    // The requested shot as a thrower delivers it under the errors `draw`
    // describes; the spin is never changed. Pure, so tests give the draws.
    virtual fMoveXY<double> withNoise(const fMoveXY<double>& shot, const FastSimulator::NoiseDraw& draw) const = 0;

    // The draw with spin `spin` that comes to rest at `target`.
    virtual ShotAim drawTo(const fPosXY<double>& target, int spin) const = 0;
    // The shot of the given speed whose path passes through p.
    virtual ShotAim passThrough(const fPosXY<double>& p, double speed, int spin) const = 0;
    // The shot whose path passes through p and whose range (the ice's
    // measure of it) is the distance from the release point to p plus `extra`.
    virtual ShotAim passThroughWithExtra(const fPosXY<double>& p, double extra, int spin) const = 0;

    // The sheet's limits: whether a stone that has come to rest at (x, y) is
    // still in play.
    virtual bool inPlayAtRest(double x, double y) const = 0;

protected:
    explicit Ice(double houseLimit) : houseLimit_(houseLimit) {}
    Ice(const Ice&) = default;
    Ice& operator=(const Ice&) = default;
    // Boards never own their ice: no one deletes an ice through this type.
    ~Ice() = default;

private:
    double houseLimit_;  // m
};

}  // namespace Pebblon
