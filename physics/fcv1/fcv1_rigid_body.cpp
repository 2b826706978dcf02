/*
 * Plays a shot by brute force in a throwaway Box2D world. Each stone in play becomes a circle body
 * whose array slot matches its slot in the span; the loop then applies the ice to the bodies,
 * steps the world and removes stones that cross the limits. Positions reach the caller's stones
 * only after the loop, while inPlay is cleared as soon as a stone leaves.
 */
#include "physics/fcv1/fcv1_rigid_body.h"

#include <box2d/box2d.h>

#include <array>
#include <cassert>
#include <numbers>

#include "physics/fcv1/fcv1_ice.h"
#include "physics/board/think_board.h"

namespace Pebblon {

namespace {

constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
constexpr float BODY_RADIUS = static_cast<float>(FCV1_STONE_RADIUS);  // m
// Box2D takes a circle's mass as density times pi r squared, so this value gives the body the
// stone's mass.
constexpr float BODY_DENSITY =
    static_cast<float>(FCV1_STONE_MASS / (std::numbers::pi * FCV1_STONE_RADIUS * FCV1_STONE_RADIUS));  // kg/m^2
constexpr float BODY_FRICTION = 0.2f;                                                                  // stone on stone
constexpr float BODY_RESTITUTION = 1.0f;
constexpr float RESTITUTION_THRESHOLD = 0.0f;  // m/s: every impact bounces
constexpr float STEP = static_cast<float>(FCV1_STEP);
// Two simulated minutes; a draw runs about 29 s.
constexpr int MAX_STEPS = 120000;
constexpr int MAX_STONES = 16;

// The engine works in the servers' frame, so that its single-precision
// positions round as theirs do.
b2Body* createBody(b2World& world, const Fcv1RigidStone& s) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(s.x), static_cast<float>(s.y + FCV1_TEE_Y));
    def.linearVelocity.Set(static_cast<float>(s.vx), static_cast<float>(s.vy));
    def.angularVelocity = static_cast<float>(s.w);
    // Box2D sweeps dynamic bodies against each other only when one is a bullet; otherwise a step
    // could end with stones overlapping.
    def.bullet = true;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = BODY_RADIUS;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = BODY_DENSITY;
    fixture.friction = BODY_FRICTION;
    fixture.restitution = BODY_RESTITUTION;
    fixture.restitutionThreshold = RESTITUTION_THRESHOLD;
    body->CreateFixture(&fixture);
    return body;
}

void applyIce(b2Body* body) {
    const b2Vec2 v = body->GetLinearVelocity();
    float vx = v.x, vy = v.y, w = body->GetAngularVelocity();
    fcv1IceStep(vx, vy, w, STEP);
    body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAngularVelocity(w);
}

// As the servers test it: the signed spin, so a clockwise stone counts as
// still once it stops sliding.
bool resting(const b2Body* body) {
    const b2Vec2 v = body->GetLinearVelocity();
    return v.Length() <= static_cast<float>(FCV1_REST) && body->GetAngularVelocity() <= static_cast<float>(FCV1_REST);
}

fPosXY<double> modelPosition(const b2Body* body) {
    const b2Vec2 p = body->GetPosition();
    // Widened to double before the tee offset comes off, so the subtraction adds no
    // single-precision rounding.
    return {static_cast<double>(p.x), static_cast<double>(p.y) - FCV1_TEE_Y};
}

bool isProtected(const Fcv1RigidStone& s) { return (s.flagWord & Brumo::FLAG_PROTECTED) != 0; }

}  // namespace

bool fcv1StepToRest(std::span<Fcv1RigidStone> stones, const RemovalLimits& limits, int* steps) {
    assert(stones.size() <= MAX_STONES);
    b2World world(b2Vec2(0.0f, 0.0f));
    std::array<b2Body*, MAX_STONES> bodies{};
    for (size_t i = 0; i < stones.size(); ++i)
        if (stones[i].inPlay) bodies[i] = createBody(world, stones[i]);

    int step = 0;
    // moving starts true, so at least one step runs even if no stone moves. It is worked out
    // afresh in each step over all bodies, since a resting stone can be struck and set going
    // again.
    for (bool moving = true; moving && step < MAX_STEPS; ++step) {
        for (b2Body* body : bodies)
            if (body) applyIce(body);
        world.Step(STEP, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
        moving = false;
        for (size_t i = 0; i < stones.size(); ++i) {
            b2Body* body = bodies[i];
            if (!body) continue;
            const fPosXY<double> p = modelPosition(body);
            if (!fcv1InPlayWhileMoving(p.x, p.y, limits)) {
                if (isProtected(stones[i])) return false;
                // A stone out of play must not touch others in later steps. The null slot makes
                // the later loops skip it, so its x, y and velocities keep their input values.
                world.DestroyBody(body);
                bodies[i] = nullptr;
                stones[i].inPlay = false;
                continue;
            }
            if (!resting(body)) moving = true;
        }
    }
    if (steps) *steps = step;

    for (size_t i = 0; i < stones.size(); ++i) {
        if (!bodies[i]) continue;
        const fPosXY<double> p = modelPosition(bodies[i]);
        stones[i].x = p.x;
        stones[i].y = p.y;
        // Clears what is left below the rest threshold, and the spin a clockwise stone may still
        // have.
        stones[i].vx = stones[i].vy = stones[i].w = 0.0;
        if (!fcv1InPlayAtRest(p.x, p.y, limits)) {
            if (isProtected(stones[i])) return false;
            stones[i].inPlay = false;
        }
    }
    return true;
}

}  // namespace Pebblon
