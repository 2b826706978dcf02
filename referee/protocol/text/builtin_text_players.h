// The built-in players seated in a game of the line protocol: they read the
// same messages an external player would and answer through the same
// replies, their shots chosen by the built-in strategies.
#pragma once

#include "referee/protocol/text/player.h"

namespace Pebblon::Referee {

class BuiltinPlayer : public Player {
public:
    explicit BuiltinPlayer(std::string name, GameProfile profile = {}) : name_(std::move(name)), profile_(profile) {}
    const std::string& name() const override { return name_; }
    Termination start(const std::string& stderrPath, std::string* problem) override;
    Termination send(std::string_view message) override;
    Reply await(ReplyKind kind, Clock::time_point deadline) override;
    void finish() override {}

protected:
    // The shot for the current position; `shotIndex` says whose turn it is
    // (even: the side throwing first in this end).
    virtual Shot chooseShot(const EndStones& stones, int shotIndex) = 0;
    const GameProfile& profile() const { return profile_; }

private:
    std::string name_;
    GameProfile profile_;
    EndStones stones_{};
    int shotIndex_ = 0;
    bool readyAsked_ = false;
    bool goAsked_ = false;
};

// `builtin:draw`.
class DrawPlayer final : public BuiltinPlayer {
public:
    using BuiltinPlayer::BuiltinPlayer;

protected:
    Shot chooseShot(const EndStones& stones, int shotIndex) override;
};

// `builtin:greedy`.
class GreedyPlayer final : public BuiltinPlayer {
public:
    using BuiltinPlayer::BuiltinPlayer;

protected:
    Shot chooseShot(const EndStones& stones, int shotIndex) override;
};

}  // namespace Pebblon::Referee
