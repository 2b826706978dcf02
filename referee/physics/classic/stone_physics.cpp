/*
 * Plays one shot in a Box2D world without gravity and returns where the stones end up.
 * simulateThrow makes a body for each stone in play, then repeats a fixed round: Box2D moves and
 * collides the stones, those over the back or side limits are taken out, and applyIce slows and
 * turns the rest for the next step. The body array is indexed by stone slot, and a null entry
 * means nothing is in play there.
 */
#include "referee/physics/classic/stone_physics.h"

#include <box2d/box2d.h>

#include <memory>

#include "referee/physics/classic/ice_motion.h"
#include "referee/physics/stone_body.h"

namespace Pebblon::Referee {
namespace {

static_assert(STEP_SECONDS == PATH_STEP_SECONDS, "the path recorder counts this world's steps");

constexpr float STONE_DENSITY = 10.0f;
constexpr float STONE_FRICTION = 12.009216f;
constexpr float STONE_RESTITUTION = 1.0f;
constexpr int VELOCITY_ITERATIONS = 10;
constexpr int POSITION_ITERATIONS = 10;
// A minute of simulated time: far beyond any real shot (a stone at the top
// speed stops within three seconds), a guard against a solver that never rests.
constexpr int MAX_STEPS = 60000;

b2Body* createStone(b2World& world, Point at) {
    // Box2D's default threshold: impacts slower than 1 m/s do not bounce.
    return createStoneBody(
        world, at, {static_cast<float>(STONE_RADIUS_M), STONE_DENSITY, STONE_FRICTION, STONE_RESTITUTION, 1.0f});
}

}  // namespace

ThrowResult simulateThrow(const EndStones& before, int slot, const Shot& shot,
                          const std::array<bool, STONES_PER_END>& protectedSlots, StonePathRecorder* recorder) {
    ThrowResult result;
    result.stones = before;
    b2World world(b2Vec2(0.0f, 0.0f));
    std::array<b2Body*, STONES_PER_END> bodies{};
    // The thrown slot is skipped even if `before` has a stone in it, because the delivered stone
    // takes that entry.
    for (int k = 0; k < STONES_PER_END; ++k)
        if (k != slot && before[k].inPlay) bodies[k] = createStone(world, before[k].at);

    b2Body* delivered = createStone(world, {TEE_X, RELEASE_Y});
    bodies[slot] = delivered;
    delivered->SetLinearVelocity(b2Vec2(static_cast<float>(shot.vx), static_cast<float>(shot.vy)));
    // applyIce reads only the sign of this spin, so its size matters to Box2D's contacts and
    // rotation but not to the curl.
    delivered->SetAngularVelocity(static_cast<float>(deliveredSpin(shot.spin)));
    result.stones[slot] = {{TEE_X, RELEASE_Y}, true};
    if (recorder)
        for (int k = 0; k < STONES_PER_END; ++k)
            if (bodies[k]) recorder->step(0, k, {bodies[k]->GetPosition().x, bodies[k]->GetPosition().y});

    bool anyMoving = true;
    while (anyMoving && result.steps < MAX_STEPS) {
        world.Step(static_cast<float>(STEP_SECONDS), VELOCITY_ITERATIONS, POSITION_ITERATIONS);
        ++result.steps;
        // Tested before the removals below, so a touch in the very step that carries the stone out
        // still counts. After that its entry is null and there is no body left to ask.
        if (!result.deliveredTouched && bodies[slot] && touchesAnyStone(bodies[slot])) result.deliveredTouched = true;
        anyMoving = false;
        for (int k = 0; k < STONES_PER_END; ++k) {
            b2Body* body = bodies[k];
            if (!body) continue;
            const b2Vec2 p = body->GetPosition();
            const Point at{p.x, p.y};
            if (beyondBackOrSide(at)) {
                if (recorder) recorder->left(result.steps, k, at);
                // This return skips the final loop, so the positions in the result are still those
                // from before the throw. Callers must look at protectedRemoved before using them.
                if (protectedSlots[k]) {
                    result.protectedRemoved = true;
                    return result;
                }
                world.DestroyBody(body);
                bodies[k] = nullptr;
                result.stones[k].inPlay = false;
                continue;
            }
            if (recorder) recorder->step(result.steps, k, at);
            const b2Vec2 lv = body->GetLinearVelocity();
            // A stone struck during this step already has its new velocity here, so it is not
            // skipped and gets its first ice at once.
            if (lv.x == 0.0f && lv.y == 0.0f) continue;
            Velocity v{lv.x, lv.y, body->GetAngularVelocity()};
            if (applyIce(v, STEP_SECONDS)) anyMoving = true;
            body->SetLinearVelocity(b2Vec2(static_cast<float>(v.vx), static_cast<float>(v.vy)));
            body->SetAngularVelocity(static_cast<float>(v.w));
        }
    }
    for (int k = 0; k < STONES_PER_END; ++k) {
        if (!bodies[k]) continue;
        const b2Vec2 p = bodies[k]->GetPosition();
        result.stones[k].at = {p.x, p.y};
        if (recorder) recorder->rest(result.steps, k, result.stones[k].at);
    }
    return result;
}

}  // namespace Pebblon::Referee
