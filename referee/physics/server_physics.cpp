/*
 * Maps a physics model to one shared, constant world object.
 */
#include "referee/physics/server_physics.h"

#include "referee/physics/classic/classic_world.h"
#include "referee/physics/fcv1/fcv1_world.h"

namespace Pebblon::Referee {

const ServerPhysics& serverPhysics(PhysicsModel model) {
    // Both are built on the first call and last until exit, so callers may keep the reference.
    static const ClassicWorld classic;
    static const Fcv1World fcv1;
    switch (model) {
        case PhysicsModel::Classic: return classic;
        case PhysicsModel::Fcv1: return fcv1;
    }
    return classic;
}

}  // namespace Pebblon::Referee
