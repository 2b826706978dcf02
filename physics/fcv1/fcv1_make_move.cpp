#include "physics/fcv1/fcv1_make_move.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "physics/contact.h"
#include "physics/fcv1/fcv1_events.h"
#include "physics/fcv1/fcv1_ice.h"
#include "physics/fcv1/fcv1_rigid_body.h"
#include "physics/protection_rule.h"

namespace Pebblon {

using Brumo::MOVE_COLLIDED;
using Brumo::MOVE_RESTED;
using Brumo::MOVE_UNCHANGED;
using Brumo::STONES_PER_COLOUR;
using Brumo::ThinkBoard;

namespace {

constexpr int MAX_STONES = 2 * STONES_PER_COLOUR;
// Approaches take tens of steps; this bound is only a safety net.
constexpr int MAX_APPROACH_STEPS = 4096;

double gapTo(const Fcv1Moving& s, const fPosXYRT<double>& q) {
    return std::hypot(q.x - s.x, q.y - s.y) - STONE_DIAMETER;
}

// The thrown stone rests at p without having touched a stone.
int placeThrown(ThinkBoard& b, const Fcv1Moving& thrown, fPosXY<double> p, const Fcv1Model& model) {
    if (!fcv1InPlayAtRest(p.x, p.y, model.removal) || !fcv1PathStaysInPlay(model.tables, thrown, p, model.removal))
        return MOVE_UNCHANGED;
    const int colour = b.mover();
    b.lastSlot = b.insertStone(colour, p.x, p.y, colour);
    return MOVE_RESTED;
}

// Every stone of the board, then the thrown stone, as stepping records.
int collectStones(const ThinkBoard& b, const Fcv1Moving& thrown, std::array<Fcv1RigidStone, MAX_STONES + 1>& out) {
    int n = 0;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < b.count[c]; ++k)
            out[n++] = {b.stones[c][k].x, b.stones[c][k].y, 0.0, 0.0, 0.0, b.flags[c][k], true};
    out[n++] = {thrown.x,
                thrown.y,
                thrown.speed * std::sin(thrown.direction),
                thrown.speed * std::cos(thrown.direction),
                thrown.w,
                b.mover(),
                true};
    return n;
}

// The stones at rest written back to the board, unless one that had to stay
// on the centre line came to rest off it: then the shot is void and the
// board is left as it was (false).
template <class Stone>
bool writeBack(ThinkBoard& b, std::span<const Stone> stones, auto position) {
    for (const Stone& s : stones)
        if (s.inPlay && (s.flagWord & Brumo::FLAG_CENTRE_LINE) && !staysOnCentreLine(position(s).x)) return false;
    b.replaceStones([&](auto push) {
        for (const Stone& s : stones)
            if (s.inPlay) {
                const fPosXY<double> p = position(s);
                push(s.flagWord & Brumo::FLAG_COLOUR, p.x, p.y);
            }
    });
    return true;
}

fPosXY<double> rigidPosition(const Fcv1RigidStone& s) { return {s.x, s.y}; }
fPosXY<double> eventPosition(const Fcv1EventStone& s) { return {s.m.x, s.m.y}; }

int stepToRest(ThinkBoard& b, std::span<Fcv1RigidStone> stones, const RemovalLimits& limits) {
    if (!fcv1StepToRest(stones, limits)) return MOVE_UNCHANGED;
    if (!writeBack(b, std::span<const Fcv1RigidStone>(stones), rigidPosition)) return MOVE_UNCHANGED;
    return MOVE_COLLIDED;
}

int stepAll(ThinkBoard& b, const Fcv1Moving& thrown, const RemovalLimits& limits) {
    std::array<Fcv1RigidStone, MAX_STONES + 1> stones;
    const int n = collectStones(b, thrown, stones);
    return stepToRest(b, std::span(stones.data(), n), limits);
}

// The thrown stone touches a stone: contacts event by event, and plain
// stepping from where they got to if a cluster keeps touching.
int resolveContacts(ThinkBoard& b, const Fcv1Moving& thrown, const Fcv1Model& model, int eventBudget,
                    FastSimulator::ShotDiagnostics& diagnostics) {
    std::array<Fcv1RigidStone, MAX_STONES + 1> rigid;
    const int n = collectStones(b, thrown, rigid);
    std::array<Fcv1EventStone, MAX_STONES + 1> events;
    for (int i = 0; i < n; ++i)
        events[i] = {i + 1 == n ? thrown : Fcv1Moving{rigid[i].x, rigid[i].y, 0.0, 0.0, 0.0}, rigid[i].flagWord,
                     i + 1 == n, true};
    const std::span<Fcv1EventStone> st(events.data(), n);
    switch (fcv1ResolveEvents(model.tables, st, model.removal, eventBudget)) {
        case Fcv1Outcome::Void: return MOVE_UNCHANGED;
        case Fcv1Outcome::Settled:
            return writeBack(b, std::span<const Fcv1EventStone>(st), eventPosition) ? MOVE_COLLIDED : MOVE_UNCHANGED;
        case Fcv1Outcome::HandOver: break;
    }
    ++diagnostics.rigidBodyHandOvers;
    int kept = 0;
    for (const Fcv1EventStone& s : st)
        if (s.inPlay)
            rigid[kept++] = {
                s.m.x,      s.m.y, s.m.speed * std::sin(s.m.direction), s.m.speed * std::cos(s.m.direction), s.m.w,
                s.flagWord, true};
    return stepToRest(b, std::span(rigid.data(), kept), model.removal);
}

}  // namespace

Fcv1Moving fcv1ThrownStone(const fMoveXY<double>& shot) {
    return {0.0, -FCV1_RELEASE_DISTANCE, std::atan2(shot.vx, shot.vy), std::hypot(shot.vx, shot.vy) / FCV1_SHOT_SCALE,
            shot.spin == FCV1_CW_SPIN ? -FCV1_DELIVERED_SPIN : FCV1_DELIVERED_SPIN};
}

int fcv1MakeMoveExact(ThinkBoard& b, const Fcv1Model& model, const fMoveXY<double>& shot,
                      FastSimulator::ShotDiagnostics& diagnostics, int eventBudget) {
    const Fcv1Tables& tables = model.tables;
    Fcv1Moving a = fcv1ThrownStone(shot);
    // A velocity that is not a number cannot come to rest anywhere: the stone
    // is lost and nothing on the sheet moves.
    if (!std::isfinite(a.speed)) return MOVE_UNCHANGED;
    // A colour already holding eight stones has no slot for another one.
    if (b.count[b.mover()] >= STONES_PER_COLOUR) return MOVE_UNCHANGED;
    a.speed = std::min(a.speed, FCV1_TABLE_TOP_SPEED);

    // Stones the thrown stone may reach: within its path length and a
    // diameter. Its path only gets shorter, so the set only shrinks.
    std::array<const fPosXYRT<double>*, MAX_STONES> near;
    int n = 0;
    double arcLeft = tables.arcOfSpeed(a.speed);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < b.count[c]; ++k)
            if (gapTo(a, b.stones[c][k]) < arcLeft + CONTACT_TOLERANCE) near[n++] = &b.stones[c][k];

    for (int step = 0; n > 0 && step < MAX_APPROACH_STEPS; ++step) {
        double gap = gapTo(a, *near[0]);
        for (int k = 1; k < n; ++k) gap = std::min(gap, gapTo(a, *near[k]));
        if (gap < CONTACT_TOLERANCE) return resolveContacts(b, a, model, eventBudget, diagnostics);
        // A path at least as long as the gap covers a chord no longer than
        // it: the stone cannot pass through a stone on the way.
        a = fcv1Advance(tables, a, gap);
        arcLeft = tables.arcOfSpeed(a.speed);
        int kept = 0;
        for (int k = 0; k < n; ++k)
            if (gapTo(a, *near[k]) < arcLeft + CONTACT_TOLERANCE) near[kept++] = near[k];
        n = kept;
        if (a.speed <= 0.0) break;
    }
    return placeThrown(b, fcv1ThrownStone(shot), fcv1RestingPoint(tables, a), model);
}

int fcv1MakeMoveStepped(ThinkBoard& b, const fMoveXY<double>& shot, const RemovalLimits& limits) {
    const Fcv1Moving a = fcv1ThrownStone(shot);
    if (!std::isfinite(a.speed)) return MOVE_UNCHANGED;
    if (b.count[b.mover()] >= STONES_PER_COLOUR) return MOVE_UNCHANGED;
    return stepAll(b, a, limits);
}

}  // namespace Pebblon
