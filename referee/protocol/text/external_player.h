// A player program started as a child process for each game.
#pragma once

#include "referee/protocol/text/player.h"

namespace Pebblon::Referee {

class ExternalPlayer final : public Player {
public:
    ExternalPlayer(std::string command, std::string name, PlayerSettings settings);
    ~ExternalPlayer() override;
    const std::string& name() const override { return name_; }
    Termination start(const std::string& stderrPath, std::string* problem) override;
    Termination send(std::string_view message) override;
    Reply await(ReplyKind kind, Clock::time_point deadline) override;
    std::string takeUnsolicited() override;
    void finish() override;
    // Closes the player's input and tells how it stands `grace` later (it is not ended here).
    ExitState closeInputAndWait(std::chrono::milliseconds grace);

private:
    Termination failureAfterClosedPipe(std::string* problem);

    std::string command_;
    std::string name_;
    PlayerSettings settings_;
    std::unique_ptr<ChildProcess> child_;
    std::string pending_;  // bytes read but not yet part of a reply
};

}  // namespace Pebblon::Referee
