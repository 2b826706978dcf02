// An engine of the JSON protocol: its command is started for each game with
// the host and port it must connect to appended, as the servers' own sample
// clients are started; it talks over that one connection. What it prints
// goes to its standard-error file.
#pragma once

#include "referee/protocol/json/json_seat.h"
#include "referee/protocol/json/tcp_lines.h"

namespace Pebblon::Referee {

class JsonEngineSeat final : public JsonSeat {
public:
    JsonEngineSeat(std::string command, std::string name, PlayerSettings settings);
    ~JsonEngineSeat() override;
    const std::string& name() const override { return name_; }
    Termination start(const std::string& stderrPath, Clock::time_point connectBy, std::string* problem) override;
    Termination send(const std::string& line) override;
    JsonReply await(Clock::time_point deadline) override;
    std::string takeUnsolicited() override;
    void finish() override;
    // Waits up to `grace` for the engine to close the connection and exit.
    ExitState awaitExit(std::chrono::milliseconds grace);

private:
    Termination failureAfterClose(std::string* problem);

    std::string command_;
    std::string name_;
    PlayerSettings settings_;
    std::unique_ptr<ChildProcess> child_;
    std::unique_ptr<TcpLineConnection> connection_;
};

}  // namespace Pebblon::Referee
