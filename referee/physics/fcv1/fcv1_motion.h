// How the newer servers' ice (`fcv1`) acts on one stone in one step, in
// single precision as they compute it: a deceleration that depends on the
// speed, a turn of the direction of motion whose rate depends on the speed
// and the sign of the spin, and a decay of the spin. Shared by the rigid-body
// simulation and the aiming of the built-in players.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Pebblon::Referee {

inline constexpr float FCV1_STEP_SECONDS = 0.001f;
inline constexpr float FCV1_GRAVITY = 9.80665f;                    // m/s^2
inline constexpr float FCV1_DECELERATION_NUMERATOR = 0.00200985f;  // m/s, over (v + offset)
inline constexpr float FCV1_DECELERATION_OFFSET = 0.06385782f;     // m/s
inline constexpr float FCV1_DECELERATION_CONSTANT = 0.00626286f;   // times gravity
inline constexpr float FCV1_CURL_RATE = 0.00820f;                  // rad/s at 1 m/s, times v^-0.8
inline constexpr float FCV1_CURL_SPEED_EXPONENT = -0.8f;
inline constexpr float FCV1_SPIN_DECAY = 0.025f;            // rad m / s^2, over the speed
inline constexpr float FCV1_SPIN_DECAY_MIN_SPEED = 0.001f;  // m/s
inline constexpr float FCV1_DELIVERED_SPIN = 1.5707963f;    // rad/s, pi/2 for `ccw`
// Below this a speed or spin counts as none, as the servers test it.
inline constexpr float FCV1_REST = FLT_EPSILON;

struct Fcv1Motion {
    float vx;
    float vy;
    float w;  // rad/s, counter-clockwise positive
};

// One step of ice on one stone (before the rigid-body step moves it), with
// the servers' rounding: the speed and the direction of motion come from
// Box2D's own normalisation (a multiplication by the inverse length), and
// the new velocity is the new speed times the cosine of the turn along the
// old direction plus the new speed times its sine along that direction
// turned a quarter counter-clockwise. Rounded otherwise, crowded shots end
// centimetres apart.
inline void applyFcv1Ice(Fcv1Motion& m, float dt) {
    b2Vec2 direction(m.vx, m.vy);
    const float speed = direction.Normalize();  // 0 below Box2D's epsilon
    if (speed > FCV1_REST) {
        const float deceleration =
            -(FCV1_DECELERATION_NUMERATOR / (speed + FCV1_DECELERATION_OFFSET) + FCV1_DECELERATION_CONSTANT) *
            FCV1_GRAVITY;
        const float slower = speed + deceleration * dt;
        if (slower <= 0.0f) {
            m.vx = m.vy = 0.0f;
        } else {
            const float side = m.w > 0.0f ? 1.0f : m.w < 0.0f ? -1.0f : 0.0f;
            const float turn = side * FCV1_CURL_RATE * std::pow(speed, FCV1_CURL_SPEED_EXPONENT) * dt;
            const b2Vec2 across(-direction.y, direction.x);
            const b2Vec2 v = slower * std::cos(turn) * direction + slower * std::sin(turn) * across;
            m.vx = v.x;
            m.vy = v.y;
        }
    }
    // The spin decays whether the stone still slides or not: a stone at rest
    // keeps turning on the spot until its spin is gone.
    const float decay = FCV1_SPIN_DECAY / std::max(speed, FCV1_SPIN_DECAY_MIN_SPEED) * dt;
    if (std::abs(m.w) <= decay) m.w = 0.0f;
    else m.w -= m.w > 0.0f ? decay : -decay;
}

// A stone at or below the rest speed no longer slides: the ice stops it
// exactly, or leaves it there without acting on it any more.
inline bool fcv1StoppedSliding(const Fcv1Motion& m) { return std::sqrt(m.vx * m.vx + m.vy * m.vy) <= FCV1_REST; }

// The servers' stop test: a squared speed or a spin above epsilon keeps the
// shot going. It compares the squared speed (so a stone creeping at a third
// of a millimetre a second counts as still) and the signed spin (so a
// clockwise stone counts as still once it stops sliding).
inline bool fcv1Resting(const Fcv1Motion& m) { return m.vx * m.vx + m.vy * m.vy <= FCV1_REST && m.w <= FCV1_REST; }

}  // namespace Pebblon::Referee
