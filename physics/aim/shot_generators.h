// Shot generators: turn a shot at a target stone into a release
// velocity. Each generator picks a draw point or a pass-through point near the
// stone and hands it to a shot conversion; the curl is whatever the caller
// already wrote into the shot record.
//
// The generators fill an fMoveXY or an fRMoveXY alike; the draw points of the
// named shots and the region the root searches around a shot belong to the
// strategy layer. The points
// keep the single-precision steps of the original tuning, so stones exactly on
// a contact boundary fall on the same side as always.
#pragma once

#include <cmath>
#include <numbers>

#include "physics/sheet.h"
#include "physics/aim/shot_conversion.h"

namespace Pebblon {

// Release speed of the hard hits and run-backs (m/s).
inline constexpr double HARD_HIT_SPEED = 33.0;

// Range beyond the contact point that sets the weight of a pass-through shot (m).
inline constexpr double MIDDLE_HIT_EXTRA_RANGE = 5.0;
inline constexpr double WEAK_HIT_EXTRA_RANGE = 0.8;
inline constexpr double RAISE_EXTRA_RANGE = 0.9150000214576721;  // 0.915f
inline constexpr double TICK_EXTRA_RANGE = 2.440000057220459;    // 2.44f

namespace ShotGeometry {

// Contact points stop 1 cm short so the thrown stone is aimed to meet the
// target rather than to graze it.
inline constexpr double SHORT_OF_CONTACT = 0.01;  // m

// Touching position about 10 degrees off the line of delivery; the two sides
// carry the constants as originally tuned.
inline constexpr double TICK_OFFSET_X_POSITIVE = 0.0511054806186589;
inline constexpr double TICK_OFFSET_Y_POSITIVE = 0.2854614247334284;
inline constexpr double TICK_OFFSET_X_NEGATIVE = 0.05110548061865898;
inline constexpr double TICK_OFFSET_Y_NEGATIVE = 0.28546142473342834;

// A draw to 0.28 m in front of the target, 1 cm closer than touching.
inline constexpr double FREEZE_OFFSET = 0.2799999916553497;

// Below this lateral gap (single precision) the second stone of a run-back
// counts as straight behind the first.
inline constexpr float RUN_BACK_STRAIGHT_GAP = 0.05f;

template <class P>
fPosXY<double> frontPoint(const P& p) {
    return {p.x, p.y - SHORT_OF_CONTACT};
}

// Where the thrown stone's centre is when it meets the target full on.
template <class P>
fPosXY<double> raisePoint(const P& p) {
    return {p.x, p.y - STONE_DIAMETER - SHORT_OF_CONTACT};
}

// Contact on the side of the stone away from the centre line; a stone on the
// centre line is ticked on its -x side.
template <class P>
fPosXY<double> tickPoint(const P& p) {
    if (p.x > 0) return {p.x + TICK_OFFSET_X_POSITIVE, p.y - TICK_OFFSET_Y_POSITIVE - SHORT_OF_CONTACT};
    return {p.x - TICK_OFFSET_X_NEGATIVE, p.y - TICK_OFFSET_Y_NEGATIVE - SHORT_OF_CONTACT};
}

// Contact behind p1 on the line from p2 through p1, so p1 is driven onto p2.
template <class P>
fPosXY<double> runBackPoint(const P& p1, const P& p2) {
    const float dx = static_cast<float>(p2.x - p1.x);
    float angle;
    if (std::fabs(dx) < RUN_BACK_STRAIGHT_GAP) {
        angle = static_cast<float>(std::numbers::pi / 2) + static_cast<float>(std::numbers::pi);
    } else {
        const float dy = static_cast<float>(p2.y - p1.y);
        const float towardsSecond = static_cast<float>(std::atan2(double(dy), double(dx)));
        angle = static_cast<float>(double(towardsSecond) + std::numbers::pi);
    }
    return {p1.x + STONE_DIAMETER * std::cos(double(angle)),
            p1.y - SHORT_OF_CONTACT + STONE_DIAMETER * std::sin(double(angle))};
}

template <class P>
fPosXY<double> freezePoint(const P& p) {
    return {p.x, p.y - FREEZE_OFFSET};
}

}  // namespace ShotGeometry

// Each generator aims on the given ice (a board's ice).
template <class P, class M>
void genStrongHit(const P& p, M* shot, const Ice& ice) {
    FastSimulator::rotateToPassPointF(ShotGeometry::frontPoint(p), HARD_HIT_SPEED, shot, ice);
}

template <class P, class M>
void genMiddleHit(const P& p, M* shot, const Ice& ice) {
    FastSimulator::rotateToPassPointGoF(ShotGeometry::frontPoint(p), MIDDLE_HIT_EXTRA_RANGE, shot, ice);
}

template <class P, class M>
void genWeakHit(const P& p, M* shot, const Ice& ice) {
    FastSimulator::rotateToPassPointGoF(ShotGeometry::frontPoint(p), WEAK_HIT_EXTRA_RANGE, shot, ice);
}

template <class P, class M>
void gen_Raise_Shot(const P& p, M* shot, const Ice& ice) {
    FastSimulator::rotateToPassPointGoF(ShotGeometry::raisePoint(p), RAISE_EXTRA_RANGE, shot, ice);
}

template <class P, class M>
void gen_Tick_Shot(const P& p, M* shot, const Ice& ice) {
    FastSimulator::rotateToPassPointGoF(ShotGeometry::tickPoint(p), TICK_EXTRA_RANGE, shot, ice);
}

template <class P, class M>
void gen_RunBack(const P& p1, const P& p2, M* shot, const Ice& ice) {
    FastSimulator::rotateToPassPointF(ShotGeometry::runBackPoint(p1, p2), HARD_HIT_SPEED, shot, ice);
}

template <class P, class M>
void gen_Center_Freeze(const P& p, M* shot, const Ice& ice) {
    FastSimulator::FXYtoFMV(ShotGeometry::freezePoint(p), shot, ice);
}

}  // namespace Pebblon
