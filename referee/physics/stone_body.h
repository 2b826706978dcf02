// A curling stone as a Box2D body: a dynamic circle with the material of the
// physics that plays it. Both of the referee's simulators build their stones
// here.
#pragma once

#include <box2d/box2d.h>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

struct StoneMaterial {
    float radius;                // m
    float density;               // kg/m^2
    float friction;              // between stones
    float restitution;           // 1: elastic
    float restitutionThreshold;  // m/s; slower impacts do not bounce
};

// A disabled stone is out of play: it meets nothing until enabled.
inline b2Body* createStoneBody(b2World& world, Point at, const StoneMaterial& material, bool enabled = true) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.enabled = enabled;
    def.position.Set(static_cast<float>(at.x), static_cast<float>(at.y));
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = material.radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = material.density;
    fixture.friction = material.friction;
    fixture.restitution = material.restitution;
    fixture.restitutionThreshold = material.restitutionThreshold;
    body->CreateFixture(&fixture);
    return body;
}

inline bool touchesAnyStone(b2Body* body) {
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
        if (edge->contact->IsTouching()) return true;
    return false;
}

}  // namespace Pebblon::Referee
