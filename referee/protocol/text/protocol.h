// The messages the referee sends, formatted exactly as the game servers of
// this protocol sent them (each followed by one NUL, no line end), and the
// scanning of the two replies a player gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

std::string isReadyMessage();
std::string newGameMessage(std::string_view firstName, std::string_view secondName);
std::string positionMessage(const EndStones& stones);
std::string setStateMessage(int shot, int end, int numEnds);
std::string goMessage(int64_t firstSideMs, int64_t secondSideMs);
std::string scoreMessage(int signedScore);
std::string gameOverMessage(std::string_view outcome);  // "WIN", "LOSE" or "DRAW"
std::string disconnectMessage();

enum class ReplyKind { ReadyOk, BestShot };

enum class ScanState {
    Incomplete,            // nothing wrong yet, more bytes needed
    Complete,              // a whole reply followed by a NUL, space or line end
    CompleteUnterminated,  // a whole reply with nothing after it: may still grow
    Illegal,               // cannot become a valid reply
};

struct ScanResult {
    ScanState state = ScanState::Incomplete;
    Shot shot;              // for BestShot
    bool conceded = false;  // for BestShot: the player gave up the game instead
    std::string problem;    // for Illegal: what was wrong
};

// The largest reply the referee reads before calling it garbage.
inline constexpr size_t MAX_REPLY_BYTES = 1024;
// How much of a player's longer output a record keeps (with its length).
inline constexpr size_t KEPT_OVERLONG_OUTPUT_BYTES = 256;

ScanResult scanReply(std::string_view bytes, ReplyKind kind);

}  // namespace Pebblon::Referee
