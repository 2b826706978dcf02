// A player program run as a child process: its standard input and output are
// pipes to the referee, its standard error goes to a file. Each child leads
// its own process group, so that shutdown reaches everything it started.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace Pebblon::Referee {

using Clock = std::chrono::steady_clock;

enum class ExitKind { Running, ExitedCleanly, ExitedWithError, Signalled };

struct ExitState {
    ExitKind kind = ExitKind::Running;
    int code = 0;  // exit status, or the signal that ended it
};

class ChildProcess {
public:
    // Runs `command` through /bin/sh. Returns null and sets *error on failure.
    static std::unique_ptr<ChildProcess> spawn(const std::string& command, const std::string& stderrPath,
                                               std::string* error);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes all bytes before `deadline`; false when the pipe is closed or full for too long.
    bool write(std::string_view bytes, Clock::time_point deadline);

    enum class ReadStatus { Data, Timeout, EndOfFile };
    // Appends whatever the child has written, waiting until `deadline` for the first byte.
    ReadStatus read(std::string& out, Clock::time_point deadline);

    // How the child stands, waiting up to `patience` for it to end; never reaps it.
    ExitState exitState(std::chrono::milliseconds patience);

    // Closes the child's input: it reads end-of-file from then on.
    void closeInput();

    // Closes the child's input, gives it `grace` to end, then kills its whole
    // process group and reaps it. Idempotent.
    void shutdown(std::chrono::milliseconds grace);

    pid_t pid() const { return pid_; }

private:
    ChildProcess() = default;
    void reapOrphans();
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool reaped_ = false;
    ExitState final_;
};

// Ignores SIGPIPE (a dead player must show up as a failed write, not kill the
// referee) and makes SIGINT/SIGTERM kill every live player group before the
// referee itself ends.
void installRefereeSignalHandling();

}  // namespace Pebblon::Referee
