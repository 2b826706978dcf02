#include "physics/fcv1/fcv1_events.h"

#include <algorithm>
#include <cmath>

#include "physics/contact.h"
#include "physics/fcv1/fcv1_contact.h"
#include "physics/fcv1/fcv1_ice.h"
#include "physics/board/think_board.h"

namespace Pebblon {

namespace {

constexpr double NO_LIMIT = 1e9;  // s
// The servers' engine finds a contact only once two stones overlap after a
// 1 ms step, on average half a step past touching, and takes the line of
// centres there. Taking it half a step on from touching halves the spread
// of the model's crowded-house answers against plain stepping (measured in
// bench_make_move).
constexpr double CONTACT_LOOKAHEAD = 0.5 * FCV1_STEP;  // s

double gapOf(const Fcv1Moving& a, const Fcv1Moving& b) { return std::hypot(b.x - a.x, b.y - a.y) - STONE_DIAMETER; }

Fcv1Velocity velocityOf(const Fcv1Moving& s) {
    return {s.speed * std::sin(s.direction), s.speed * std::cos(s.direction), s.w};
}

void setVelocity(Fcv1EventStone& s, const Fcv1Velocity& v) {
    s.m.speed = std::min(std::hypot(v.vx, v.vy), FCV1_TABLE_TOP_SPEED);
    s.m.direction = std::atan2(v.vx, v.vy);
    s.m.w = v.w;
    s.moving = s.m.speed > 0.0;
}

bool isProtected(const Fcv1EventStone& s) { return (s.flagWord & Brumo::FLAG_PROTECTED) != 0; }

enum class Contact { None, Resolved, Cluster };

// Whether resting stone j touches a stone other than i.
bool touchesAnother(std::span<const Fcv1EventStone> st, size_t j, size_t i) {
    for (size_t k = 0; k < st.size(); ++k)
        if (k != j && k != i && st[k].inPlay && gapOf(st[j].m, st[k].m) < CONTACT_TOLERANCE) return true;
    return false;
}

// Resolves the first touching pair that closes. A resting stone struck while
// it touches another one is a cluster: the engine pushes on both at once,
// which pairwise impulses do not reproduce.
Contact collideTouchingPair(std::span<Fcv1EventStone> st) {
    for (size_t i = 0; i < st.size(); ++i) {
        if (!st[i].inPlay || !st[i].moving) continue;
        for (size_t j = 0; j < st.size(); ++j) {
            if (j == i || !st[j].inPlay || (st[j].moving && j < i)) continue;
            if (!(gapOf(st[i].m, st[j].m) < CONTACT_TOLERANCE)) continue;
            Fcv1Velocity a = velocityOf(st[i].m), b = velocityOf(st[j].m);
            if (!st[j].moving) b = {0.0, 0.0, 0.0};
            if (!fcv1Closing(st[i].m.x, st[i].m.y, a, st[j].m.x, st[j].m.y, b)) continue;
            if (!st[j].moving && touchesAnother(st, j, i)) return Contact::Cluster;
            const double h = CONTACT_LOOKAHEAD;
            fcv1Collide(st[i].m.x + h * a.vx, st[i].m.y + h * a.vy, a, st[j].m.x + h * b.vx, st[j].m.y + h * b.vy, b);
            setVelocity(st[i], a);
            setVelocity(st[j], b);
            return Contact::Resolved;
        }
    }
    return Contact::None;
}

// The longest time every moving stone may travel without any two stones
// touching; NO_LIMIT when no two can meet before they rest. Pairs already
// touching (and not closing) set no limit.
double safeTime(const Fcv1Tables& tables, std::span<const Fcv1EventStone> st) {
    double limit = NO_LIMIT;
    for (size_t i = 0; i < st.size(); ++i) {
        if (!st[i].inPlay || !st[i].moving) continue;
        const Fcv1PathEntry ei = tables.entry(st[i].m.speed);
        for (size_t j = 0; j < st.size(); ++j) {
            if (j == i || !st[j].inPlay) continue;
            const double gap = gapOf(st[i].m, st[j].m);
            if (gap < CONTACT_TOLERANCE) continue;
            if (st[j].moving) {
                if (j < i) continue;
                const double arcJ = tables.arcOfSpeed(st[j].m.speed);
                if (ei.arc + arcJ <= gap) continue;
                limit = std::min(limit, gap / (st[i].m.speed + st[j].m.speed));
            } else {
                // The path is at least as long as the chord it covers.
                if (ei.arc <= gap) continue;
                limit = std::min(limit, ei.time - tables.entry(tables.speedOfArc(ei.arc - gap)).time);
            }
        }
    }
    return limit;
}

// Carries a moving stone on by `dt` seconds (to rest if it stops sooner).
// False when it leaves play and is protected.
bool advance(const Fcv1Tables& tables, const RemovalLimits& limits, Fcv1EventStone& s, double dt) {
    const double timeLeft = tables.entry(s.m.speed).time;
    const double v = dt >= timeLeft ? 0.0 : tables.speedOfTimeLeft(timeLeft - dt);
    s.m = fcv1SlowTo(tables, s.m, v);
    s.moving = s.m.speed > 0.0;
    if (fcv1InPlayWhileMoving(s.m.x, s.m.y, limits)) return true;
    s.inPlay = false;
    return !isProtected(s);
}

// No two stones can meet any more: every moving stone runs to rest.
bool finish(const Fcv1Tables& tables, const RemovalLimits& limits, std::span<Fcv1EventStone> st) {
    for (Fcv1EventStone& s : st) {
        if (!s.inPlay || !s.moving) continue;
        const Fcv1Moving start = s.m;
        s.m = fcv1SlowTo(tables, s.m, 0.0);
        s.moving = false;
        if (!fcv1PathStaysInPlay(tables, start, {s.m.x, s.m.y}, limits)) {
            s.inPlay = false;
            if (isProtected(s)) return false;
        }
    }
    return true;
}

}  // namespace

Fcv1Outcome fcv1ResolveEvents(const Fcv1Tables& tables, std::span<Fcv1EventStone> st, const RemovalLimits& limits,
                              int budget) {
    for (int iteration = 0; iteration < budget; ++iteration) {
        const Contact contact = collideTouchingPair(st);
        if (contact == Contact::Cluster) return Fcv1Outcome::HandOver;
        if (contact == Contact::Resolved) continue;
        const double dt = safeTime(tables, st);
        if (dt >= NO_LIMIT) {
            if (!finish(tables, limits, st)) return Fcv1Outcome::Void;
            for (Fcv1EventStone& s : st)
                if (s.inPlay && !fcv1InPlayAtRest(s.m.x, s.m.y, limits)) {
                    if (isProtected(s)) return Fcv1Outcome::Void;
                    s.inPlay = false;
                }
            return Fcv1Outcome::Settled;
        }
        for (Fcv1EventStone& s : st)
            if (s.inPlay && s.moving && !advance(tables, limits, s, dt)) return Fcv1Outcome::Void;
    }
    return Fcv1Outcome::HandOver;
}

}  // namespace Pebblon
