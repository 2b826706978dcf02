#include "client/json/json_replies.h"

#include "client/json/json_fields.h"
#include "client/json/json_setup.h"
#include "physics/fcv1/fcv1_frame.h"

namespace Pebblon {

std::string dcOkMessage(const std::string& name) {
    // Invalid UTF-8 in a name given on the command line becomes U+FFFD
    // rather than an exception.
    return Json{{"cmd", "dc_ok"}, {"name", name}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string readyOkMessage() {
    Json order = Json::array();
    for (int p = 0; p < THROWERS_PER_TEAM; ++p) order.push_back(p);
    return Json{{"cmd", "ready_ok"}, {"player_order", order}}.dump();
}

std::string moveMessage(const fMoveXY<double>& modelShot) {
    const Fcv1Shot shot = modelShotToFcv1(modelShot);
    const Json move = {
        {"type", "shot"}, {"velocity", {{"x", shot.vx}, {"y", shot.vy}}}, {"rotation", shot.ccw ? "ccw" : "cw"}};
    return Json{{"cmd", "move"}, {"move", move}}.dump();
}

}  // namespace Pebblon
