// An in-process player for game-flow tests: follows the messages like any
// player and answers each GO with the shot a script gives for (end, shot).
#pragma once

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "referee/protocol/text/player.h"

namespace Pebblon::Referee {

class ScriptedPlayer final : public Player {
public:
    using Script = std::function<Shot(int end, int shot)>;
    ScriptedPlayer(std::string name, Script script) : name_(std::move(name)), script_(std::move(script)) {}

    const std::string& name() const override { return name_; }
    Termination start(const std::string&, std::string*) override {
        received.clear();
        return Termination::Normal;
    }
    Termination send(std::string_view message) override {
        received.emplace_back(message);
        std::istringstream in{std::string(message.substr(0, message.find('\0')))};
        std::string word;
        in >> word;
        if (word == "SETSTATE") in >> shot_ >> end_;
        return Termination::Normal;
    }
    Reply await(ReplyKind kind, Clock::time_point) override {
        Reply r;
        r.completedAt = Clock::now();
        if (kind == ReplyKind::ReadyOk) {
            r.raw = "READYOK";
        } else {
            r.shot = script_(end_, shot_);
            r.raw = "BESTSHOT";
        }
        return r;
    }
    void finish() override {}

    std::vector<std::string> received;  // every message, as sent (NUL included)

private:
    std::string name_;
    Script script_;
    int end_ = 0;
    int shot_ = 0;
};

}  // namespace Pebblon::Referee
