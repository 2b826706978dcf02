// The named shots in one table: for each candidate kind, the shape of its
// throw, the point or stone it aims at, its curl, and the velocity region the
// root searches around it. Both conversions read it: genKiller (the exact shot
// of a code, for the playouts and the codes played at once) and the root's
// candidates (the same shot as a search cell).
#pragma once

#include <cstdint>

#include "physics/sheet.h"
#include "physics/aim/shot_conversion.h"
#include "physics/aim/shot_generators.h"

namespace Pebblon {

// Half-width of the root's velocity region for a plain draw: a level-11 cell
// (m/s). Freezes, splits and pass-through shots use RANGED_SHOT_TOLERANCE.
inline constexpr double DRAW_TOLERANCE = 0.59375;

// Half-width of the root's velocity region for the freezes, splits,
// come-arounds and pass-through shots (m/s).
inline constexpr double RANGED_SHOT_TOLERANCE = 0.296875;

// Velocity of the stone thrown away, the lowest corner of the shot space (m/s).
inline constexpr double PASS_VX = -3.1;
inline constexpr double PASS_VY = 26.9;

// Distance in front of a stone of a stone guard, formed in single precision
// as the thrower's tables do (3 tenths give 0.30000001192092896 m).
double stoneGuardOffset(int offsetTenths);

enum class ShotShape : uint8_t {
    None,  // this conversion has no shot for the kind
    Pass,
    Draw,       // to `point`
    StrongHit,  // through `stone` at the hard-hit speed
    MiddleHit,
    WeakHit,
    Raise,    // `stone` driven straight back
    Tick,     // `stone` touched on its outer side
    RunBack,  // `stone` driven onto `second`
};

// The stones a code can aim at. The caller chooses how empty slots read: the
// tree reads them as the tee, the root as the slots hold them.
struct ShotStones {
    fPosXYRT<double> own;        // the mover's stone in the code's stone slot
    fPosXYRT<double> opp;        // the opponent's stone in the code's stone slot
    fPosXYRT<double> oppTarget;  // the opponent's stone in the code's target slot
    fPosXYRT<double> oppFirst;   // the opponent's stones in slots 0 and 1
    fPosXYRT<double> oppSecond;
};

// What one conversion throws for a kind. `stone` and `second` point into the
// ShotStones the shot was looked up with.
struct NamedShot {
    ShotShape shape = ShotShape::None;
    fPosXY<double> point{0.0, 0.0};
    const fPosXYRT<double>* stone = nullptr;
    const fPosXYRT<double>* second = nullptr;
    int spin = -1;        // curl written before converting; -1 keeps the shot's
    double region = 0.0;  // the root's half-width per velocity component (m/s)
};

// The exact shot genKiller throws for a kind (None for the kinds only the
// root converts and for the tick kinds, which nothing proposes).
NamedShot treeShot(int kind, int offsetTenths, const ShotStones& stones);

// The shot and region a root candidate of this kind gets (None for the early
// kinds, which always come to be played at once, and for the tick kinds).
NamedShot rootShot(int kind, int offsetTenths, const ShotStones& stones);

// Writes the named shot's curl and velocity into `shot`, aimed on `ice`;
// None leaves it as it was, Pass writes the velocity only.
template <class M>
void throwNamedShot(const NamedShot& s, M* shot, const Ice& ice) {
    if (s.shape == ShotShape::None) return;
    if (s.spin >= 0) shot->spin = s.spin;
    switch (s.shape) {
        case ShotShape::None: return;
        case ShotShape::Pass:
            shot->vx = PASS_VX;
            shot->vy = PASS_VY;
            return;
        case ShotShape::Draw: return FastSimulator::FXYtoFMV(s.point, shot, ice);
        case ShotShape::StrongHit: return genStrongHit(*s.stone, shot, ice);
        case ShotShape::MiddleHit: return genMiddleHit(*s.stone, shot, ice);
        case ShotShape::WeakHit: return genWeakHit(*s.stone, shot, ice);
        case ShotShape::Raise: return gen_Raise_Shot(*s.stone, shot, ice);
        case ShotShape::Tick: return gen_Tick_Shot(*s.stone, shot, ice);
        case ShotShape::RunBack: return gen_RunBack(*s.stone, *s.second, shot, ice);
    }
}

}  // namespace Pebblon
