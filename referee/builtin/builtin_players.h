// Baseline opponents that live inside the referee and share nothing with the
// player under test: they read the same messages and answer through the same
// protocol, so the game treats them like any other player.
#pragma once

#include <optional>
#include <vector>

#include "referee/rules/game_profile.h"
#include "referee/game/player.h"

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

// The shot a built-in player ("builtin:greedy" or "builtin:draw") chooses,
// aimed and judged with the game's physics and rules; nothing for another name.
std::optional<Shot> builtinShot(const std::string& playerArg, const GameProfile& profile, const EndStones& stones,
                                int shotIndex);

// Always a tee draw with the spin that curls towards +x.
class DrawPlayer final : public BuiltinPlayer {
public:
    using BuiltinPlayer::BuiltinPlayer;

protected:
    Shot chooseShot(const EndStones& stones, int shotIndex) override;
};

// Tries a few draws and takeouts without noise and plays the one that leaves
// the best score for it if the end stopped there.
class GreedyPlayer final : public BuiltinPlayer {
public:
    using BuiltinPlayer::BuiltinPlayer;
    static std::vector<Shot> candidates(const EndStones& stones, int shotIndex, PhysicsModel physics);
    // Score for the side playing `shotIndex`, with a tie-break for the stone nearest the tee.
    static double value(const EndStones& stones, int shotIndex, PhysicsModel physics);
    static Shot choose(const GameProfile& profile, const EndStones& stones, int shotIndex);

protected:
    Shot chooseShot(const EndStones& stones, int shotIndex) override;
};

}  // namespace Pebblon::Referee
