#include "physics/classic/rigid_body.h"

#include <box2d/box2d.h>

#include <bit>
#include <cmath>

namespace Pebblon::FastSimulator {

namespace {

constexpr float BODY_RADIUS = static_cast<float>(STONE_RADIUS);  // m, 0.145f
constexpr float BODY_DENSITY = 10.0f;
// Box2D's friction coefficient (no unit) of a stone's shape. No body of the
// world stands for the ice (the ice acts through the kicks below), so it acts
// only where two stones touch, and a coefficient this far above 1 lets no
// contact slip. Its value is the number of the ice's deceleration, FRICTION
// (m/s^2, 12.009216f), given to the stone's shape as this coefficient: the
// same digits, not the same quantity.
constexpr float BODY_FRICTION = static_cast<float>(FRICTION);  // stone on stone
static_assert(BODY_RADIUS == 0.145f && BODY_FRICTION == 12.009216f);
constexpr float BODY_RESTITUTION = 1.0f;
constexpr uint16_t STONE_COLLISION_BITS = 3;

// The play area as the engine's single-precision positions are tested.
constexpr float RIGID_SIDE_LIMIT = 2.23f;
constexpr float RIGID_BACK_LIMIT = 1.975f;
constexpr float RIGID_FRONT_LIMIT = -36.545f;

// Every kick removes speed and a body at a kick or less stops outright, so the
// loop ends within a few hundred steps; the cap only bounds pathological input.
constexpr int MAX_STEPS = 20000;

constexpr int MAX_BODIES = 16;

// Written positively so that a position that is not a number is out of play.
bool inRigidPlayArea(const b2Vec2& p) {
    return -RIGID_SIDE_LIMIT < p.x && p.x < RIGID_SIDE_LIMIT && RIGID_FRONT_LIMIT < p.y && p.y < RIGID_BACK_LIMIT;
}

// Deceleration along the motion and the curl's push to its side (right of the
// motion when w > 0); a body that would not survive the kick stops outright.
void kick(b2Body* body, double k, double sideKick) {
    const b2Vec2 v = body->GetLinearVelocity();
    const double vx = v.x;
    const double vy = v.y;
    const double speed = std::hypot(vx, vy);
    if (speed > k) {
        const double w = body->GetAngularVelocity();
        const double side = w > 0 ? sideKick : (w < 0 ? -sideKick : 0.0);
        const double ux = vx / speed;
        const double uy = vy / speed;
        body->SetLinearVelocity(
            b2Vec2(static_cast<float>(vx - k * ux + side * uy), static_cast<float>(vy - k * uy - side * ux)));
    } else {
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
    }
}

bool isStill(const b2Body* body) {
    const b2Vec2 v = body->GetLinearVelocity();
    return v.x == 0.0f && v.y == 0.0f;
}

// Bodies [0, moving) are moving, [moving, total) at rest; flags stay with them.
struct BodySet {
    b2Body* body[MAX_BODIES];
    int flag[MAX_BODIES];
    int total = 0;
    int moving = 0;

    void swap(int a, int b) {
        std::swap(body[a], body[b]);
        std::swap(flag[a], flag[b]);
    }
    // Removes slot i of the moving block, keeping both blocks contiguous.
    void removeMoving(int i) {
        swap(i, moving - 1);
        swap(moving - 1, total - 1);
        --moving;
        --total;
    }
    // Slot i of the moving block joins the resting block.
    void rest(int i) {
        swap(i, moving - 1);
        --moving;
    }
};

// 1/2 of the sum of squared speeds of every body, J/kg.
double kineticEnergy(const BodySet& set) {
    double sumSq = 0.0;
    for (int i = 0; i < set.total; ++i) {
        const b2Vec2 v = set.body[i]->GetLinearVelocity();
        sumSq += static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
    }
    return 0.5 * sumSq;
}

}  // namespace

b2Body* createBody(double x, double y, b2World* world) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(x), static_cast<float>(y));
    def.angle = 0.0f;
    def.linearVelocity.Set(0.0f, 0.0f);
    def.angularVelocity = 0.0f;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.0f;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.enabled = true;
    def.gravityScale = 1.0f;
    b2Body* body = world->CreateBody(&def);

    b2CircleShape circle;
    circle.m_p.Set(0.0f, 0.0f);
    circle.m_radius = BODY_RADIUS;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = BODY_DENSITY;
    fixture.friction = BODY_FRICTION;
    fixture.restitution = BODY_RESTITUTION;
    fixture.isSensor = false;
    fixture.filter.categoryBits = STONE_COLLISION_BITS;
    fixture.filter.maskBits = STONE_COLLISION_BITS;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
    return body;
}

template <int N, class FS, class Board>
bool simulateF_b2d_FSB(FS* fs, Board* board, double friction, ShotDiagnostics& diagnostics) {
    const double fullKick = rigidKick(friction);
    const double fullSideKick = rigidSideKick(friction);
    const double halfKick = fullKick * 0.5;
    const double halfSideKick = fullSideKick * 0.5;

    b2World world(b2Vec2(0.0f, 0.0f));
    BodySet set;
    for (uint32_t m = fs->movingSet; m; m &= m - 1) {
        const auto& s = fs->rec[std::countr_zero(m)];
        b2Body* body = createBody(s.x, s.y, &world);
        body->SetLinearVelocity(b2Vec2(static_cast<float>(s.speed * std::sin(s.direction)),
                                       static_cast<float>(s.speed * std::cos(s.direction))));
        body->SetAngularVelocity(static_cast<float>(s.w));
        set.body[set.total] = body;
        set.flag[set.total] = s.flagWord;
        ++set.total;
    }
    set.moving = set.total;
    for (uint32_t m = fs->stillSet; m; m &= m - 1) {
        const auto& s = fs->rec[std::countr_zero(m)];
        set.body[set.total] = createBody(s.x, s.y, &world);
        set.flag[set.total] = s.flagWord;
        ++set.total;
    }

    for (int i = 0; i < set.moving; ++i) kick(set.body[i], halfKick, halfSideKick);

    for (int step = 0; step < MAX_STEPS; ++step) {
        world.Step(RIGID_STEP_SECONDS, RIGID_VELOCITY_ITERATIONS, RIGID_POSITION_ITERATIONS);
        if (diagnostics.kineticEnergyWatched) diagnostics.noteKineticEnergy(kineticEnergy(set));

        for (int i = set.moving - 1; i >= 0; --i) {
            b2Body* body = set.body[i];
            if (!inRigidPlayArea(body->GetPosition())) {
                // A protected stone may not be removed by this shot: void.
                if (set.flag[i] & Brumo::FLAG_PROTECTED) return false;
                world.DestroyBody(body);
                set.removeMoving(i);
            } else if (isStill(body)) {
                set.rest(i);
            }
        }
        // Once any resting body has been struck, all of them are treated as
        // moving; those truly at rest stop at the next kick.
        for (int i = set.moving; i < set.total; ++i) {
            if (!isStill(set.body[i])) {
                set.moving = set.total;
                break;
            }
        }
        if (set.moving == 0) break;
        for (int i = 0; i < set.moving; ++i) kick(set.body[i], fullKick, fullSideKick);
    }

    board->replaceStones([&](auto push) {
        for (int i = 0; i < set.total; ++i) {
            const b2Vec2 p = set.body[i]->GetPosition();
            if (inRigidPlayArea(p))
                push(set.flag[i] & Brumo::FLAG_COLOUR, static_cast<double>(p.x), static_cast<double>(p.y));
        }
    });
    return true;  // the world destroys its bodies
}

template bool simulateF_b2d_FSB<1, FSBoard, Brumo::ThinkBoard>(FSBoard* fs, Brumo::ThinkBoard* board, double friction,
                                                               ShotDiagnostics& diagnostics);

}  // namespace Pebblon::FastSimulator
