/*
 * Simulates one throw as the newer servers do and decides which stones count as out, in the house
 * or in the free guard zone. Stones come in as record points, are turned into server points and
 * then into the library's world, and go back the same way for the sheet tests, the recorder and
 * the result. Each step applies the ice first and lets Box2D move the stones afterwards, the
 * reverse of the classic simulator, and the order of the bodies stays fixed throughout. The sheet
 * tests take server points and come in two rule sets, chosen by SheetLines.
 */
#include "referee/physics/fcv1/fcv1_physics.h"

#include <box2d/box2d.h>

#include <numbers>

#include "referee/physics/fcv1/fcv1_motion.h"
#include "referee/physics/fcv1/fcv1_world_layout.h"
#include "referee/physics/stone_body.h"

namespace Pebblon::Referee {
namespace {

constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
constexpr float STONE_FRICTION = 0.2f;
constexpr float STONE_RESTITUTION = 1.0f;
constexpr float RESTITUTION_THRESHOLD = 0.0f;  // m/s: every impact bounces
// Ten simulated minutes: a guard against a solver that never rests (a draw
// runs about 29 s).
constexpr int MAX_STEPS = 600000;

const float STONE_RADIUS = static_cast<float>(SERVER_STONE_RADIUS);
// Mass divided by the area of the disc, so that a circle of this radius weighs
// SERVER_STONE_MASS_KG. STONE_RADIUS has to be defined first, since this initialiser reads it.
const float STONE_DENSITY =
    static_cast<float>(SERVER_STONE_MASS_KG) / (std::numbers::pi_v<float> * STONE_RADIUS * STONE_RADIUS);  // kg/m^2

b2Body* createStone(b2World& world, b2Vec2 at, bool inPlay) {
    return createStoneBody(world, {at.x, at.y},
                           {STONE_RADIUS, STONE_DENSITY, STONE_FRICTION, STONE_RESTITUTION, RESTITUTION_THRESHOLD},
                           inPlay);
}

}  // namespace

// Touching the side line is enough to be out, but the back line must be cleared by the whole
// stone: a centre half a radius past it is still in, a full radius past it is out. Values are cast
// to float before the comparison, so borderline stones are judged in single precision.
bool fcv1OutWhileMoving(Point p) {
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    return std::abs(x) + STONE_RADIUS >= static_cast<float>(SERVER_SHEET_WIDTH) / 2.0f ||
           y - STONE_RADIUS >= static_cast<float>(SERVER_BACK_LINE_Y) ||
           y - STONE_RADIUS <= static_cast<float>(SERVER_BACK_BOARD_Y);
}

bool fcv1ShortOfHog(Point p) { return static_cast<float>(p.y) - STONE_RADIUS <= static_cast<float>(SERVER_HOG_LINE_Y); }

// The HTTP servers' newest published build: a centre past |x| = 2.085 leaves
// play while moving; at rest also one past the back line or short of the hog
// line. A centre on a line stays.
constexpr float HTTP_SIDE_LIMIT = 2.085f;  // m, |x|

// Under the second rule set a stone that slides over the back line stays in the world and can
// still be hit; fcv1OutAtRest judges it later.
bool fcv1OutWhileMoving(Point p, SheetLines lines) {
    if (lines == SheetLines::JsonServers) return fcv1OutWhileMoving(p);
    return std::abs(static_cast<float>(p.x)) > HTTP_SIDE_LIMIT;
}

// The rule sets differ by a radius: a centre half a radius beyond the hog line is short for the
// JSON servers but in play here.
bool fcv1ShortOfHog(Point p, SheetLines lines) {
    if (lines == SheetLines::JsonServers) return fcv1ShortOfHog(p);
    return static_cast<float>(p.y) < static_cast<float>(SERVER_HOG_LINE_Y);
}

// In simulateFcv1Throw the enabled stones have already passed the moving test, so what this adds
// is the hog line, and for the HTTP servers the back line too.
bool fcv1OutAtRest(Point p, SheetLines lines) {
    if (lines == SheetLines::JsonServers) return fcv1OutWhileMoving(p) || fcv1ShortOfHog(p);
    const float y = static_cast<float>(p.y);
    return fcv1OutWhileMoving(p, lines) || y > static_cast<float>(SERVER_BACK_LINE_Y) || fcv1ShortOfHog(p, lines);
}

// The tee lies at x = 0 in this frame, so p.x is already the sideways distance. A stone that
// exactly touches the rim from outside is not in the house.
bool fcv1InHouse(Point p) {
    const float dx = static_cast<float>(p.x), dy = static_cast<float>(p.y - SERVER_TEE_Y);
    return std::sqrt(dx * dx + dy * dy) < static_cast<float>(SERVER_HOUSE_RADIUS) + STONE_RADIUS;
}

bool fcv1InFreeGuardZone(Point p) {
    return !fcv1InHouse(p) && static_cast<float>(p.y) + STONE_RADIUS < static_cast<float>(SERVER_TEE_Y);
}

ThrowResult simulateFcv1Throw(const EndStones& before, int slot, const Shot& shot, const EndContext& end,
                              StonePathRecorder* recorder) {
    ThrowResult result;
    result.stones = before;
    // Set before the bodies are built, so the delivered stone is created in its fixed place in the
    // order like the others.
    result.stones[slot] = {serverReleaseInRecord(), true};
    // The library's bodies in its order, each with the record's slot it plays.
    std::array<int, FCV1_BODIES> recordSlot{};
    // Inverts fcv1BodySlot, which must give each record slot its own body. With placed stones, for
    // example, record slot 4 plays its team's body 3 and slot 10 its body 0.
    for (int k = 0; k < STONES_PER_END; ++k) recordSlot[fcv1BodySlot(k, end)] = k;
    b2World world(b2Vec2(0.0f, 0.0f));
    std::array<b2Body*, FCV1_BODIES> bodies{};
    for (int b = 0; b < FCV1_BODIES; ++b) {
        const SlotStone& stone = result.stones[recordSlot[b]];
        // Slots without a stone in play get a body as well, so the creation order does not depend
        // on how many stones are left.
        bodies[b] = createStone(world, fcv1WorldPoint(serverFromRecord(stone.at), end), stone.inPlay);
    }
    const ServerShot thrown = serverShotFromRecord(shot);
    b2Body* delivered = bodies[fcv1BodySlot(slot, end)];
    delivered->SetLinearVelocity(fcv1WorldVelocity(thrown.vx, thrown.vy, end));
    // The sense alone (the JSON servers) turns the stone at pi/2; the HTTP servers send the size too.
    const float spin = shot.spinSize > 0.0 ? static_cast<float>(shot.spinSize) : FCV1_DELIVERED_SPIN;
    // Unlike the velocity, the spin needs no turning for odd ends: half a turn of the frame leaves
    // the sense of rotation unchanged.
    delivered->SetAngularVelocity(thrown.ccw ? spin : -spin);
    const auto at = [&](const b2Body* body) { return fcv1ServerPoint(body->GetPosition(), end); };
    if (recorder)
        for (int b = 0; b < FCV1_BODIES; ++b)
            if (bodies[b]->IsEnabled()) recorder->step(0, recordSlot[b], recordFromServer(at(bodies[b])));

    for (bool moving = true; moving && result.steps < MAX_STEPS;) {
        for (b2Body* body : bodies) {
            if (!body->IsEnabled()) continue;
            const b2Vec2 v = body->GetLinearVelocity();
            Fcv1Motion m{v.x, v.y, body->GetAngularVelocity()};
            // Stones that stand still are included, because their spin has to go on decaying.
            applyFcv1Ice(m, FCV1_STEP_SECONDS);
            body->SetLinearVelocity(b2Vec2(m.vx, m.vy));
            body->SetAngularVelocity(m.w);
        }
        world.Step(FCV1_STEP_SECONDS, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
        ++result.steps;
        if (!result.deliveredTouched && touchesAnyStone(delivered)) result.deliveredTouched = true;
        moving = false;
        for (int b = 0; b < FCV1_BODIES; ++b) {
            b2Body* body = bodies[b];
            if (!body->IsEnabled()) continue;
            const int k = recordSlot[b];
            const Point p = at(body);
            if (fcv1OutWhileMoving(p, end.lines)) {
                // Out of play: the library disables the body and keeps it in its place among the others.
                if (recorder) recorder->left(result.steps, k, recordFromServer(p));
                body->SetEnabled(false);
                result.stones[k].inPlay = false;
                continue;
            }
            if (recorder) recorder->step(result.steps, k, recordFromServer(p));
            const b2Vec2 v = body->GetLinearVelocity();
            // Judged after the Box2D step, so a stone set moving by a hit in this step keeps the
            // loop running.
            if (!fcv1Resting({v.x, v.y, body->GetAngularVelocity()})) moving = true;
        }
    }
    for (int b = 0; b < FCV1_BODIES; ++b) {
        if (!bodies[b]->IsEnabled()) continue;
        const int k = recordSlot[b];
        const Point p = at(bodies[b]);
        result.stones[k].at = recordFromServer(p);
        // The hog line can only be judged here: the delivered stone starts short of it and would
        // otherwise be out on the first step. The position is stored beforehand, so a stone that
        // stopped short keeps the place where it lay, which Fcv1World::throwStone tests again.
        if (fcv1OutAtRest(p, end.lines)) {
            result.stones[k].inPlay = false;
            if (recorder) recorder->left(result.steps, k, result.stones[k].at);
        } else if (recorder) {
            recorder->rest(result.steps, k, result.stones[k].at);
        }
    }
    return result;
}

}  // namespace Pebblon::Referee
