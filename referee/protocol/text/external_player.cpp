/*
 * Runs one player program as a child process and turns its output into replies. Bytes read from
 * the child gather in pending_, which await scans again after each read until the reply is whole,
 * illegal or late, or the pipe closes. A game goes through start, then send and await in turn,
 * then finish; without a child, send and await report Disconnect.
 */
#include "referee/protocol/text/external_player.h"

namespace Pebblon::Referee {
namespace {

// How long a message may wait for room in the player's input pipe.
constexpr std::chrono::seconds WRITE_PATIENCE{5};
// How long a player that closed its output gets to show how it ended.
constexpr std::chrono::milliseconds EXIT_PATIENCE{500};

}  // namespace

ExternalPlayer::ExternalPlayer(std::string command, std::string name, PlayerSettings settings)
    : command_(std::move(command)), name_(std::move(name)), settings_(settings) {}

ExternalPlayer::~ExternalPlayer() { finish(); }

Termination ExternalPlayer::start(const std::string& stderrPath, std::string* problem) {
    // The same object can serve one game after another, so the last child and its leftover bytes
    // go first; old output would otherwise be scanned as the new game's first reply.
    finish();
    pending_.clear();
    child_ = ChildProcess::spawn(command_, stderrPath, problem);
    return child_ ? Termination::Normal : Termination::Crash;
}

Termination ExternalPlayer::failureAfterClosedPipe(std::string* problem) {
    return endedChildFailure(*child_, EXIT_PATIENCE, "closed its pipe", problem);
}

Termination ExternalPlayer::send(std::string_view message) {
    if (!child_) return Termination::Disconnect;
    if (child_->write(message, Clock::now() + WRITE_PATIENCE)) return Termination::Normal;
    std::string ignored;
    return failureAfterClosedPipe(&ignored);
}

std::string ExternalPlayer::takeUnsolicited() {
    if (child_) child_->read(pending_, Clock::now());
    std::string taken;
    taken.swap(pending_);
    return taken;
}

Reply ExternalPlayer::await(ReplyKind kind, Clock::time_point deadline) {
    Reply reply;
    if (!child_) {
        reply.failure = Termination::Disconnect;
        reply.problem = "not running";
        return reply;
    }
    // A reply that already lies in pending_ counts as having arrived at the time of this call.
    Clock::time_point lastByte = Clock::now();
    for (;;) {
        const ScanResult scan = scanReply(pending_, kind);
        if (scan.state == ScanState::Complete) break;
        if (scan.state == ScanState::Illegal) {
            reply.failure = Termination::Illegal;
            reply.problem = scan.problem;
            break;
        }
        if (scan.state == ScanState::CompleteUnterminated) {
            // The reply may be all there is: accept it if nothing follows soon.
            const auto settleEnd = std::min(deadline, Clock::now() + settings_.settle);
            // New bytes go back to the scan, since they can change the verdict: "BESTSHOT 1 2 1"
            // followed by "5" has the illegal spin 15. With no new data the reply stands, even if
            // the pipe has closed.
            if (child_->read(pending_, settleEnd) == ChildProcess::ReadStatus::Data) {
                lastByte = Clock::now();
                continue;
            }
            break;
        }
        const ChildProcess::ReadStatus status = child_->read(pending_, deadline);
        if (status == ChildProcess::ReadStatus::Data) {
            lastByte = Clock::now();
            continue;
        }
        if (status == ChildProcess::ReadStatus::Timeout) {
            reply.failure = Termination::Time;
            reply.problem = "no complete reply in time";
        } else {
            reply.failure = failureAfterClosedPipe(&reply.problem);
        }
        break;
    }
    // The loop's own result is out of scope here. Illegal bytes yield a default Shot, so a caller
    // must look at failure before shot.
    const ScanResult final = scanReply(pending_, kind);
    reply.shot = final.shot;
    reply.conceded = final.conceded && reply.failure == Termination::Normal;
    // The swap also leaves pending_ empty for the next reply.
    reply.raw.swap(pending_);
    reply.completedAt = lastByte;
    return reply;
}

ExitState ExternalPlayer::closeInputAndWait(std::chrono::milliseconds grace) {
    if (!child_) return {ExitKind::ExitedCleanly, 0};
    child_->closeInput();
    return child_->exitState(grace);
}

void ExternalPlayer::finish() {
    if (child_) child_->shutdown(settings_.shutdownGrace);
    // With the pointer cleared a second call does nothing, which start and the destructor rely on.
    child_.reset();
}

}  // namespace Pebblon::Referee
