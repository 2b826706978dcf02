/*
 * Turns a model shot into the speed, signed spin and release angle the HTTP servers take, going
 * through the fcv1 frame, and writes the three as a JSON body.
 */
#include "client/http/http_shot.h"

#include <cmath>

#include "physics/fcv1/fcv1_frame.h"

namespace Pebblon::Http {

WireShot wireShotOf(const fMoveXY<double>& modelShot) {
    // A velocity of (0, 2) in this frame gives speed 2 and angle pi / 2, straight along +y.
    const Fcv1Shot shot = modelShotToFcv1(modelShot);
    // `cw` curls to +x, which the wire calls positive.
    return {std::hypot(shot.vx, shot.vy), shot.ccw ? -SHOT_SPIN_RAD_PER_S : SHOT_SPIN_RAD_PER_S,
            std::atan2(shot.vy, shot.vx)};
}

Json shotBody(const WireShot& shot) {
    return Json{{"translational_velocity", shot.translationalVelocity},
                {"angular_velocity", shot.angularVelocity},
                {"shot_angle", shot.shotAngle}};
}

}  // namespace Pebblon::Http
