// Work the built-in players do once for each physics (aimed shots, tables):
// built on first use and kept. Built-in seats of both teams may ask at once,
// each on its own thread. Each caller's `build` has its own store.
#pragma once

#include <map>
#include <mutex>

#include "referee/physics/server_physics.h"

namespace Pebblon::Referee {

template <typename T, typename Build>
const T& oncePerPhysics(PhysicsModel model, Build build) {
    static std::mutex guard;
    static std::map<PhysicsModel, T> built;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = built.find(model);
    if (it == built.end()) it = built.emplace(model, build(model)).first;
    return it->second;
}

}  // namespace Pebblon::Referee
