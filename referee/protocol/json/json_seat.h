// One team of a JSON-protocol game as the referee sees it: something that
// receives the protocol's lines and answers with lines. Either an engine
// that connects over TCP or a built-in player living inside the referee.
#pragma once

#include <memory>
#include <string>

#include "referee/protocol/seat_programs.h"

namespace Pebblon::Referee {

struct JsonReply {
    Termination failure = Termination::Normal;
    std::string line;     // the line received, without its line end
    std::string problem;  // for a failure: what happened
    Clock::time_point completedAt{};
};

class JsonSeat {
public:
    virtual ~JsonSeat() = default;
    virtual const std::string& name() const = 0;
    // Gets ready for one game: for an engine, started and connected.
    virtual Termination start(const std::string& stderrPath, Clock::time_point connectBy, std::string* problem) = 0;
    virtual Termination send(const std::string& line) = 0;
    // The next line, before `deadline`.
    virtual JsonReply await(Clock::time_point deadline) = 0;
    // Lines that came while none was awaited; cleared by the call.
    virtual std::string takeUnsolicited() { return {}; }
    // Ends the game for this seat: no process of it is left afterwards.
    virtual void finish() = 0;
};

// "builtin:greedy", "builtin:draw", or a shell command that gets HOST PORT appended.
std::unique_ptr<JsonSeat> makeJsonSeat(const std::string& playerArg, const std::string& name,
                                       const PlayerSettings& settings);

}  // namespace Pebblon::Referee
