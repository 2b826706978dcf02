/*
 * Plays an engine's part of the JSON conversation inside the referee's own process. `send` reads a
 * line and queues the answer, and `await` hands the answers out in order. The handshake is
 * answered within `send`, while an update for its own team only stores the state in turn_, from
 * which the next `await` with an empty queue works out a move. `is_ready` has to come before the
 * updates, since it sets the team, rules and number of ends they are judged by.
 */
#include "referee/protocol/json/builtin_json_seat.h"

#include <nlohmann/json.hpp>

#include "referee/builtin/builtin_players.h"
#include "referee/protocol/json/server_state.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr int THROWERS = 4;  // the servers' players per team
constexpr double MS_PER_SECOND = 1000.0;

}  // namespace

Termination BuiltinJsonSeat::start(const std::string&, Clock::time_point, std::string*) {
    answers_.clear();
    turn_.reset();
    team_.clear();
    profile_ = {};
    ends_ = 1;
    return Termination::Normal;
}

Termination BuiltinJsonSeat::send(const std::string& line) {
    // Text that is not JSON gives a discarded value instead of an exception; that is no object, so
    // it is ignored like one.
    const Json message = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) return Termination::Normal;
    const std::string cmd = message.value("cmd", "");
    if (cmd == "dc") {
        answers_.push_back(Json{{"cmd", "dc_ok"}, {"name", name_}}.dump());
    } else if (cmd == "is_ready") {
        team_ = message.value("team", "");
        const Json game = message.value("game", Json::object());
        const Json simulator = game.value("simulator", Json::object());
        const Json setting = game.value("setting", Json::object());
        profile_.physics = physicsFromName(simulator.value("type", "")).value_or(PhysicsModel::Fcv1);
        profile_.rules = setting.value("five_rock_rule", true) ? RuleSet::FiveRock : RuleSet::FourRock;
        ends_ = setting.value("max_end", 1);
        Json order = Json::array();
        for (int t = 0; t < THROWERS; ++t) order.push_back(t);
        answers_.push_back(Json{{"cmd", "ready_ok"}, {"player_order", order}}.dump());
    } else if (cmd == "update" && message.value("next_team", Json()) == team_) {
        // A missing or null next_team equals no team name, so an update with nobody to move leaves
        // turn_ alone.
        std::string problem;
        const std::optional<ServerState> state = serverStateFromJson(message.value("state", Json()), &problem);
        // Chosen when awaited, so that its clock runs while it thinks, as an engine's would.
        if (state && !state->result) turn_ = state;
    }
    return Termination::Normal;
}

JsonReply BuiltinJsonSeat::await(Clock::time_point) {
    JsonReply reply;
    if (answers_.empty() && turn_) {
        BuiltinTurn turn;
        turn.end = EndContext{turn_->end, turn_->hammer};
        const int team = team_ == "team1" ? 1 : 0;
        // Seconds become whole milliseconds, rounded down: 12.3456 s gives 12345.
        turn.timeLeftMs = static_cast<int64_t>(turn_->thinkingTimeRemaining[team] * MS_PER_SECOND);
        turn.stonesLeft = stonesLeftInGame(turn_->shot, turn_->end, ends_);
        const std::optional<Shot> shot = builtinShot(playerArg_, profile_, turn_->stones, turn_->shot, turn);
        // When the strategy finds no shot, the answer is a concession.
        const ServerMove move = shot ? ServerMove{false, serverShotFromRecord(*shot)} : ServerMove{true, {}};
        answers_.push_back(Json{{"cmd", "move"}, {"move", serverMoveJson(move)}}.dump());
        turn_.reset();
    }
    if (answers_.empty()) {
        reply.failure = Termination::Illegal;
        reply.problem = "no question pending";
    } else {
        reply.line = std::move(answers_.front());
        answers_.pop_front();
    }
    reply.completedAt = Clock::now();
    return reply;
}

}  // namespace Pebblon::Referee
