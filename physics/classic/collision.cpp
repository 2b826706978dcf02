/*
 * Plays a thrown stone into resting stones on the classic ice and works out the collisions that
 * follow. loopHitZone1_N walks the stone to its first contact, copies the sheet into an FSBoard
 * and calls resolveCascade, which repeats eventStep until nothing moves or the event budget runs
 * out. Records are addressed by bit masks: movingSet and stillSet hold the stones in play, a
 * record in neither has left, and nearStill and nearMoving list the partners a mover must still
 * test. The event loop writes the ThinkBoard only after the last stone settles, so a void shot
 * leaves it unchanged.
 */
#include "physics/classic/collision.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "physics/classic/path_step.h"
#include "physics/classic/rigid_body.h"
#include "physics/classic/sim_tables.h"

namespace Pebblon::FastSimulator {

using Brumo::FLAG_PROTECTED;
using Brumo::MOVE_COLLIDED;
using Brumo::MOVE_UNCHANGED;
using Brumo::STONES_PER_COLOUR;
using Brumo::ThinkBoard;

namespace {

// A candidate is dropped once its squared distance grows by at least this much in one step, so
// tiny growth does not discard it.
constexpr double RECEDING_TOLERANCE_SQ = 1e-05;  // m^2
constexpr double NO_EVENT_TIME = 9999.0;         // s

inline uint32_t bit(int i) { return 1u << i; }
// An empty set would give 32, so callers loop only while the set is non-zero.
inline int lowest(uint32_t set) { return std::countr_zero(set); }
inline double square(double v) { return v * v; }

inline double distanceSq(const FSStone& a, const FSStone& b) { return square(b.x - a.x) + square(b.y - a.y); }

// Whether two stones within contact distance collide: under the closing rule
// only when their relative velocity along the line from a to b brings them
// together (a resting stone has speed 0). Asked only for pairs in contact, so
// pairs further apart never pay for it.
inline bool collides(const FSStone& a, const FSStone& b, ShotState& state) {
    // Directions are measured from +y towards +x, so the sine gives the x part and the cosine the
    // y part.
    const double relVx = a.speed * std::sin(a.direction) - b.speed * std::sin(b.direction);
    const double relVy = a.speed * std::cos(a.direction) - b.speed * std::cos(b.direction);
    // Positive means closing: with a moving at 1 m/s along +y and b resting 0.29 m ahead, the sum
    // is 0.29. Zero, a purely sideways pass, is not closing.
    if (relVx * (b.x - a.x) + relVy * (b.y - a.y) > 0.0) return true;
    ++state.diagnostics.nonClosingContacts;
    return state.contactRule == ContactRule::EveryContact;
}

inline void boundSpin(FSStone& s, ShotState& state) {
    if (!(std::fabs(s.w) > MAX_SPIN)) return;
    ++state.diagnostics.spinsBeyondBound;
    // Excess spin is counted under either rule but cut back only under Closing, keeping its sign.
    if (state.contactRule == ContactRule::Closing) s.w = std::clamp(s.w, -MAX_SPIN, MAX_SPIN);
}

inline void boundSpins(FSStone& a, FSStone& b, ShotState& state) {
    boundSpin(a, state);
    boundSpin(b, state);
}

// Table index of a speed, kept inside the table for any input.
inline int pathIndexClamped(double scaledSpeed) {
    // The negated test also sends NaN to 0. The upper limit is checked before the cast because
    // converting an out-of-range double to int is undefined.
    if (!(scaledSpeed >= 0.0)) return 0;
    if (scaledSpeed >= LAST_PATH_INDEX) return static_cast<int>(LAST_PATH_INDEX);
    return static_cast<int>(scaledSpeed);
}

// Collision changes velocities without advancing time, Settled means no record is moving, and Void
// means a protected stone left play.
enum class Event { Collision, Advanced, Settled, Void };

// Resting record j was struck by i: j starts moving and both may now meet
// every resting stone and every other moving stone.
void startMoving(FSBoard& fs, int i, int j) {
    fs.stillSet &= ~bit(j);
    --fs.stillCount;
    fs.movingSet |= bit(j);
    ++fs.movingCount;
    const uint32_t pair = bit(i) | bit(j);
    // Both stones have new velocities, so partners ruled out earlier may be reachable again and
    // the full sets are restored.
    fs.rec[i].nearStill = fs.rec[j].nearStill = fs.stillSet;
    // The two leave each other out, having just met; a later contact of either with a third stone
    // links them again.
    fs.rec[i].nearMoving = fs.rec[j].nearMoving = fs.movingSet & ~pair;
    for (uint32_t m = fs.movingSet & ~pair; m; m &= m - 1) {
        FSStone& k = fs.rec[lowest(m)];
        // The link is stored on both sides because eventStep tests a moving pair only from its
        // higher-numbered record.
        k.nearMoving |= pair;
        k.nearStill &= ~bit(j);
    }
}

// Moving records i and j have just met.
void afterMovingContact(FSBoard& fs, int i, int j) {
    const uint32_t pair = bit(i) | bit(j);
    if (fs.movingCount < 3) {
        fs.rec[i].nearMoving = fs.rec[j].nearMoving = 0;
        return;
    }
    fs.rec[i].nearMoving = fs.rec[j].nearMoving = fs.movingSet & ~pair;
    for (uint32_t m = fs.movingSet & ~pair; m; m &= m - 1) fs.rec[lowest(m)].nearMoving |= pair;
}

// Record i leaves the moving set: it rests at p in play, or it is dropped.
// False when it is a protected stone leaving play: the shot is void.
bool stopMoving(FSBoard& fs, int i, fPosXY<double> p) {
    FSStone& s = fs.rec[i];
    fs.movingSet &= ~bit(i);
    --fs.movingCount;
    for (uint32_t m = fs.movingSet; m; m &= m - 1) fs.rec[lowest(m)].nearMoving &= ~bit(i);
    // A dropped stone joins neither set, which keeps it out of writeBack.
    if (!inPlayArea(p.x, p.y)) return !(s.flagWord & FLAG_PROTECTED);
    s.x = p.x;
    s.y = p.y;
    s.speed = 0.0;
    fs.stillSet |= bit(i);
    ++fs.stillCount;
    for (uint32_t m = fs.movingSet; m; m &= m - 1) fs.rec[lowest(m)].nearStill |= bit(i);
    return true;
}

// Moving record i advances by dt along its path.
bool advance(const ClassicTables& tables, FSBoard& fs, int i, double dt) {
    FSStone& s = fs.rec[i];
    const double speed = std::min(s.speed, FV_MAX);
    // Speed in table steps after dt. Below one step, or for NaN, the stone goes straight to its
    // resting point.
    const double scaledAfter = (speed - dt * FRICTION) * PATH_SPEED_STEP_INV;
    if (s.stopTime < dt || !(scaledAfter >= 1.0)) return stopMoving(fs, i, restingPointOf(tables, s));

    const int k1 = pathIndexClamped(speed * PATH_SPEED_STEP_INV);
    const int k2 = pathIndexClamped(scaledAfter);
    const PathEntry e1 = mirroredFor(tables.V_ALLTable[k1], s.w);
    const PathEntry e2 = mirroredFor(tables.V_ALLTable[k2], s.w);
    // Entries share the frame of the final heading, direction + turn, so the difference of two
    // entries is the stretch covered between the two speeds. That sum stays constant along a free
    // path, which fixes the change of direction below.
    const fPosXY<double> p = displaced(s.x, s.y, s.direction + e1.turn, e1.dx - e2.dx, e1.dy - e2.dy);
    s.x = p.x;
    s.y = p.y;
    s.direction += e1.turn - e2.turn;
    // Time and speed follow the table's elapsed time, not dt, to stay in step with the distance
    // moved. If both speeds fall on one entry, nothing changes.
    const double elapsed = e1.time - e2.time;
    s.time += elapsed;
    s.speed -= elapsed * FRICTION;
    if (inPlayArea(s.x, s.y)) return true;
    if (s.flagWord & FLAG_PROTECTED) return false;
    // An unprotected stone that slides out is dropped at once and not followed to rest.
    fs.movingSet &= ~bit(i);
    --fs.movingCount;
    for (uint32_t m = fs.movingSet; m; m &= m - 1) fs.rec[lowest(m)].nearMoving &= ~bit(i);
    return true;
}

// One iteration of the event loop: the first contact found is resolved, or
// every moving stone is carried to the earliest time a contact may happen,
// or, when none can, every moving stone finishes its path.
Event eventStep(const ClassicTables& tables, FSBoard& fs, ShotState& state) {
    double dt = NO_EVENT_TIME;
    bool pending = false;
    for (uint32_t ms = fs.movingSet; ms; ms &= ms - 1) {
        const int i = lowest(ms);
        FSStone& si = fs.rec[i];
        // Refreshed in ascending record order, so the lower-numbered partner in the pair loop
        // below already has its current range.
        si.range = tables.rangeOfSpeed(si.speed);
        const double reach = square(si.range + STONE_DIAMETER);

        double nearestSq = 0.0;
        bool found = false;
        for (uint32_t ns = si.nearStill; ns; ns &= ns - 1) {
            const int j = lowest(ns);
            const double d2 = distanceSq(si, fs.rec[j]);
            if (d2 >= reach) {
                // Range only shrinks between collisions, so a stone out of reach stays so until
                // the mover is next given a new velocity.
                si.nearStill &= ~bit(j);
            } else if (d2 < CONTACT_DISTANCE_SQ) {
                // Touching but moving apart: no event, and no time to wait for.
                if (!collides(si, fs.rec[j], state)) continue;
                collisionAw_As(&si, &fs.rec[j]);
                boundSpins(si, fs.rec[j], state);
                startMoving(fs, i, j);
                // Speeds and sets have changed, so distances and times are worked out afresh in
                // the next iteration.
                return Event::Collision;
            } else if (!found || d2 < nearestSq) {
                nearestSq = d2;
                found = true;
            }
        }
        si.stopTime = si.speed * STOP_TIME_PER_SPEED;
        if (found) {
            pending = true;
            const double gap = std::sqrt(nearestSq) - STONE_DIAMETER;
            // Law of cosines for the range left after a chord as long as the gap. A factor of
            // exactly 2 would mean a straight path: range 10 and gap 4 would leave 6.
            const double rangeLeft = std::sqrt(square(si.range) + square(gap) - gap * si.range * CHORD_COSINE_TWICE);
            // Deceleration is constant, so the time is the speed lost over FRICTION.
            dt = std::min(dt, (si.speed - tables.speedOfRange(rangeLeft)) / FRICTION);
        }

        // The mask keeps only lower records, so each moving pair is tested once: for i = 3 it is
        // binary 111, records 0 to 2.
        for (uint32_t nm = si.nearMoving & (bit(i) - 1); nm; nm &= nm - 1) {
            const int j = lowest(nm);
            FSStone& sj = fs.rec[j];
            const double d2 = distanceSq(si, sj);
            if (d2 < CONTACT_DISTANCE_SQ) {
                // Touching but moving apart: no event, and no time to wait for.
                if (!collides(si, sj, state)) continue;
                collisionMoving(&si, &sj);
                boundSpins(si, sj, state);
                afterMovingContact(fs, i, j);
                return Event::Collision;
            }
            const double gap = std::sqrt(d2) - STONE_DIAMETER;
            if (sj.range + si.range <= gap) {
                si.nearMoving &= ~bit(j);
                sj.nearMoving &= ~bit(i);
            } else {
                pending = true;
                // Speeds only fall until the next collision, so contact cannot come sooner: a gap
                // of 0.6 m at 2 and 1 m/s gives 0.2 s.
                dt = std::min(dt, gap / (si.speed + sj.speed));
            }
        }
    }

    if (!pending) {
        for (uint32_t ms = fs.movingSet; ms; ms &= ms - 1) {
            const int i = lowest(ms);
            if (!stopMoving(fs, i, restingPointOf(tables, fs.rec[i]))) return Event::Void;
        }
        return Event::Settled;
    }
    for (uint32_t ms = fs.movingSet; ms; ms &= ms - 1)
        if (!advance(tables, fs, lowest(ms), dt)) return Event::Void;
    // All movers may have stopped or left play during this step.
    return fs.movingSet == 0 ? Event::Settled : Event::Advanced;
}

void noteMovingEnergy(const FSBoard& fs, ShotDiagnostics& diagnostics) {
    if (!diagnostics.kineticEnergyWatched) return;
    double sumSq = 0.0;
    for (uint32_t ms = fs.movingSet; ms; ms &= ms - 1) sumSq += square(fs.rec[lowest(ms)].speed);
    diagnostics.noteKineticEnergy(0.5 * sumSq);
}

void writeBack(const FSBoard& fs, ThinkBoard* board) {
    // Runs only once movingSet is empty, so stillSet holds exactly the stones that remain, pushed
    // in record order.
    board->replaceStones([&](auto push) {
        for (uint32_t ss = fs.stillSet; ss; ss &= ss - 1) {
            const FSStone& s = fs.rec[lowest(ss)];
            push(s.flagWord & Brumo::FLAG_COLOUR, s.x, s.y);
        }
    });
}

FSStone restingRecord(const fPosXYRT<double>& p, int flagWord) {
    // The near sets start empty; startMoving fills them if the stone is struck.
    return {p.x, p.y, 0.0, 0.0, 0.0, 0.0, 0u, 0u, 0.0, 0.0, flagWord};
}

}  // namespace

// Splits each velocity into parts along and across the line of centres. The parts along it are
// swapped, as for equal masses without loss, and t moves between the cross parts. With no spin and
// equal cross parts t is 0, so along-line speeds of 2 and -1 become -1 for si and 2 for sj.
void collisionMoving(FSStone* si, FSStone* sj) {
    const double phi = std::atan2(sj->x - si->x, sj->y - si->y);
    const double ci = si->speed * std::cos(si->direction - phi);
    const double di = si->speed * std::sin(si->direction - phi);
    const double cj = sj->speed * std::cos(sj->direction - phi);
    const double dj = sj->speed * std::sin(sj->direction - phi);
    // Uses both spins before either is updated; the spins add here because equal spins move the
    // touching surfaces in opposite directions.
    const double t = ((si->w + sj->w) * STONE_RADIUS + di - dj) * SURFACE_TRANSFER;
    sj->speed = std::min(std::hypot(ci, dj + t), FV_MAX);
    sj->direction = phi + std::atan2(dj + t, ci);
    sj->w += t * SPIN_PER_TANGENTIAL_SPEED;
    si->speed = std::min(std::hypot(cj, di - t), FV_MAX);
    si->direction = phi + std::atan2(di - t, cj);
    si->w += t * SPIN_PER_TANGENTIAL_SPEED;
}

int resolveCascade(const ClassicTables& tables, FSBoard* fs, ThinkBoard* board, ShotState& state) {
    // The caller has already resolved the first contact, so its energy is noted before any event.
    noteMovingEnergy(*fs, state.diagnostics);
    for (int iteration = 0; iteration < EVENT_BUDGET; ++iteration) {
        const Event event = eventStep(tables, *fs, state);
        if (event == Event::Collision) noteMovingEnergy(*fs, state.diagnostics);
        switch (event) {
            case Event::Void: return MOVE_UNCHANGED;
            case Event::Settled: writeBack(*fs, board); return MOVE_COLLIDED;
            case Event::Collision:
            case Event::Advanced: break;
        }
    }
    // The budget ran out with stones still moving, so the records are handed over as they stand.
    ++state.diagnostics.rigidBodyHandOvers;
    return simulateF_b2d_FSB<1, FSBoard, ThinkBoard>(fs, board, FRICTION, state.diagnostics) ? MOVE_COLLIDED
                                                                                             : MOVE_UNCHANGED;
}

template <int N, class Board, class Stone>
int loopHitZone1_N(const ClassicTables& tables, Board* board, const Stone& stone, ShotState& state) {
    const int colour = board->mover();
    // A colour already holding eight stones has no slot for another one.
    if (board->count[colour] >= STONES_PER_COLOUR) return MOVE_UNCHANGED;
    const double speed = std::min(std::hypot(stone.vx, stone.vy), FV_MAX);
    Approach a{stone.x, stone.y, std::atan2(stone.vx, stone.vy), 0.0, speed,
               0.0,     stone.w, pathFor(tables, speed, stone.w)};
    a.range = tables.rangeOfSpeed(speed);

    // Stones the thrown stone may reach, with their squared distances.
    struct Candidate {
        int colour, slot;
        double d2;
    };
    Candidate cand[16];
    int n = 0;
    // The centre travels at most the range, and contact needs the centres about a diameter apart.
    const double reach0 = square(a.range + STONE_DIAMETER);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < board->count[c]; ++k) {
            const auto& q = board->stones[c][k];
            const double d2 = square(q.x - a.x) + square(q.y - a.y);
            if (d2 < reach0) cand[n++] = {c, k, d2};
        }
    // Captures the approach by reference, so it finishes the path from wherever the stone has got
    // to.
    auto freeFinish = [&] { return placeThrownStone(board, colour, restingPoint(a.x, a.y, a.direction, a.entry)); };
    if (n == 0) return freeFinish();

    int nearest = 0;
    for (int k = 1; k < n; ++k)
        if (cand[k].d2 < cand[nearest].d2) nearest = k;

    for (int step = 0; cand[nearest].d2 >= CONTACT_DISTANCE_SQ; ++step) {
        // The chord is only as long as the gap to the nearest stone, so no stone is jumped over.
        advanceAlongChord(tables, a, std::sqrt(cand[nearest].d2) - STONE_DIAMETER);
        const double reach = square(a.range + STONE_DIAMETER);
        int kept = 0;
        for (int k = 0; k < n; ++k) {
            const auto& q = board->stones[cand[k].colour][cand[k].slot];
            const double d2 = square(q.x - a.x) + square(q.y - a.y);
            // Compares with the distance one step earlier. Compacting in place is possible because
            // kept never exceeds k.
            if (d2 < reach && d2 < cand[k].d2 + RECEDING_TOLERANCE_SQ)
                cand[kept++] = {cand[k].colour, cand[k].slot, d2};
        }
        n = kept;
        if (n == 0 || step >= MAX_APPROACH_STEPS) return freeFinish();
        nearest = 0;
        for (int k = 1; k < n; ++k)
            if (cand[k].d2 < cand[nearest].d2) nearest = k;
        if (reach < cand[nearest].d2) return freeFinish();
    }

    // First contact: the thrown stone, the struck stone, then every other
    // stone on the sheet in board order.
    const int hitColour = cand[nearest].colour;
    const int hitSlot = cand[nearest].slot;
    FSBoard fs;
    fs.rec[0] = {a.x, a.y, a.direction, a.time, a.speed, a.w, 0u, 0u, 0.0, 0.0, colour};
    fs.rec[1] = restingRecord(board->stones[hitColour][hitSlot], board->flags[hitColour][hitSlot]);
    collisionAw_As(&fs.rec[0], &fs.rec[1]);
    int records = 2;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < board->count[c]; ++k)
            if (c != hitColour || k != hitSlot)
                fs.rec[records++] = restingRecord(board->stones[c][k], board->flags[c][k]);
    fs.movingSet = bit(0) | bit(1);
    fs.movingCount = 2;
    // With six records the mask is 63 - 3 = 60, that is records 2 to 5, and stillCount is 4.
    fs.stillSet = (bit(records) - 1) & ~fs.movingSet;
    fs.stillCount = records - 2;
    // nearMoving stays empty for both, since they have just met and nothing else moves yet.
    fs.rec[0].nearStill = fs.rec[1].nearStill = fs.stillSet;
    return resolveCascade(tables, &fs, board, state);
}

// The template body lives in this source file, so callers elsewhere link against this
// instantiation.
template int loopHitZone1_N<1, ThinkBoard, fMStone<double>>(const ClassicTables& tables, ThinkBoard* board,
                                                            const fMStone<double>& stone, ShotState& state);

}  // namespace Pebblon::FastSimulator
