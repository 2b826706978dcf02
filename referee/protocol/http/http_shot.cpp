#include "referee/protocol/http/http_shot.h"

#include <algorithm>
#include <cmath>

#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {
using Json = nlohmann::json;

Shot shotFromWire(const WireShot& wire) {
    // Clockwise on the wire is clockwise in the servers' frame; the record's
    // frame is that one turned half a turn, which keeps the sense.
    const double physicsSpin = -wire.spin;
    const bool ccw = physicsSpin >= 0.0;  // exactly 0 turns counter-clockwise
    ServerShot server{wire.speed * std::cos(wire.angle), wire.speed * std::sin(wire.angle), ccw};
    Shot shot = recordShotFromServer(server);
    shot.spinSize = std::clamp(std::abs(physicsSpin), WIRE_SPIN_MIN, WIRE_SPIN_MAX);
    return shot;
}

WireShot wireFromShot(const Shot& shot) {
    const ServerShot server = serverShotFromRecord(shot);
    const double size = shot.spinSize > 0.0 ? shot.spinSize : WIRE_SPIN_MAX;
    return {std::hypot(server.vx, server.vy), server.ccw ? -size : size, std::atan2(server.vy, server.vx)};
}

Json lastMoveJson(const Shot& thrown) {
    const WireShot wire = wireFromShot(thrown);
    return {{"translational_velocity", wire.speed}, {"angular_velocity", -wire.spin}, {"shot_angle", wire.angle}};
}

}  // namespace Pebblon::Referee
