// A built-in player on the JSON protocol: it reads the same lines an engine
// would, learns its team and the game from `is_ready`, and answers each
// `update` that names its team with the move its built-in strategy chooses.
#pragma once

#include <deque>

#include "referee/rules/game_profile.h"
#include "referee/protocol/json/json_seat.h"
#include "referee/protocol/json/server_state.h"

namespace Pebblon::Referee {

class BuiltinJsonSeat final : public JsonSeat {
public:
    BuiltinJsonSeat(std::string playerArg, std::string name)
        : playerArg_(std::move(playerArg)), name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    Termination start(const std::string& stderrPath, Clock::time_point connectBy, std::string* problem) override;
    Termination send(const std::string& line) override;
    JsonReply await(Clock::time_point deadline) override;
    void finish() override {}

private:
    std::string playerArg_;
    std::string name_;
    std::string team_;
    GameProfile profile_;
    int ends_ = 1;  // the game's regular ends, as `is_ready` gives them
    std::deque<std::string> answers_;
    std::optional<ServerState> turn_;  // the state of the update that named its team, until it moves
};

}  // namespace Pebblon::Referee
