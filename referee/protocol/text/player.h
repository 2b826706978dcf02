// One side of a game of the line protocol as its seat sees it: something
// that receives the protocol's messages and gives the two replies. Either an
// external program or a built-in player living inside the referee.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "referee/protocol/seat_programs.h"
#include "referee/protocol/text/protocol.h"
#include "referee/rules/game_profile.h"

namespace Pebblon::Referee {

struct Reply {
    Termination failure = Termination::Normal;
    Shot shot;
    bool conceded = false;  // CONCEDE instead of a shot
    std::string raw;        // the bytes received for this reply
    std::string problem;    // for a failure: what happened
    Clock::time_point completedAt{};
};

class Player {
public:
    virtual ~Player() = default;
    virtual const std::string& name() const = 0;
    // Gets ready for one game; `stderrPath` receives the player's diagnostics.
    virtual Termination start(const std::string& stderrPath, std::string* problem) = 0;
    // Sends one message (already NUL-terminated).
    virtual Termination send(std::string_view message) = 0;
    // Waits for a reply of the given kind until `deadline`.
    virtual Reply await(ReplyKind kind, Clock::time_point deadline) = 0;
    // Output that arrived while no reply was expected; cleared by the call.
    virtual std::string takeUnsolicited() { return {}; }
    // Ends the game for this player: no process of it is left afterwards.
    virtual void finish() = 0;
};

// "builtin:greedy", "builtin:draw", or any shell command.
// Built-ins aim and judge their shots with the game's `profile`.
std::unique_ptr<Player> makePlayer(const std::string& playerArg, const std::string& name,
                                   const PlayerSettings& settings, const GameProfile& profile = {});

}  // namespace Pebblon::Referee
