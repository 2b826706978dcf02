#include "bench/laststone_engine.h"

#include "bench/laststone_positions.h"

namespace Pebblon::LastStone {
namespace {

constexpr std::chrono::milliseconds READY_TIMEOUT{15000};
// Past its clock a reply is late; the suite waits this much longer before
// calling the engine stuck, so that a late reply is reported as such.
constexpr std::chrono::milliseconds LATE_REPLY_GRACE{2000};
// The game: end 0 is past, end 1 the last, whose last shot is asked.
constexpr int GAME_ENDS = 2;
constexpr int LAST_END = 1;

}  // namespace

bool Engine::start(const std::string& command, const std::string& stderrPath, std::string* problem) {
    player_ = Referee::makePlayer(command, "engine", Referee::PlayerSettings{});
    if (player_->start(stderrPath, problem) != Referee::Termination::Normal) return false;
    if (player_->send(Referee::isReadyMessage()) != Referee::Termination::Normal) {
        *problem = "the engine closed its input";
        return false;
    }
    const Referee::Reply ready = player_->await(Referee::ReplyKind::ReadyOk, Referee::Clock::now() + READY_TIMEOUT);
    if (ready.failure != Referee::Termination::Normal) {
        *problem = "no READYOK: " + ready.problem;
        return false;
    }
    return true;
}

std::optional<Referee::Shot> Engine::lastShot(const Referee::EndStones& stones, int hammerTrailsBy, int64_t clockMs,
                                              std::string* problem) {
    // The side that threw first scored in end 0 (or it was blank), so the
    // other side keeps the hammer and throws the last stone of end 1.
    const std::string messages[] = {Referee::newGameMessage("first", "hammer"),
                                    Referee::setStateMessage(0, 0, GAME_ENDS),
                                    Referee::scoreMessage(hammerTrailsBy),
                                    Referee::positionMessage(stones),
                                    Referee::setStateMessage(LAST_SHOT, LAST_END, GAME_ENDS),
                                    Referee::goMessage(clockMs, clockMs)};
    const auto askedAt = Referee::Clock::now();
    for (const std::string& message : messages)
        if (player_->send(message) != Referee::Termination::Normal) {
            *problem = "the engine closed its input";
            return std::nullopt;
        }
    const Referee::Reply reply =
        player_->await(Referee::ReplyKind::BestShot, askedAt + std::chrono::milliseconds(clockMs) + LATE_REPLY_GRACE);
    if (reply.failure != Referee::Termination::Normal || reply.conceded) {
        *problem = reply.conceded ? "the engine conceded" : reply.problem;
        return std::nullopt;
    }
    if (reply.completedAt > askedAt + std::chrono::milliseconds(clockMs)) {
        *problem = "the reply came after the clock ran out";
        return std::nullopt;
    }
    return reply.shot;
}

void Engine::stop() {
    if (player_) player_->finish();
    player_.reset();
}

}  // namespace Pebblon::LastStone
