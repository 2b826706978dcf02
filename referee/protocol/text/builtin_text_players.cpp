/*
 * Seats a built-in strategy behind the text protocol without a separate process. send parses a
 * message and remembers the position, the shot index or a pending question; await answers that
 * question, and only there is the shot chosen. POSITION and SETSTATE must therefore arrive before
 * the await that follows GO.
 */
#include "referee/protocol/text/builtin_text_players.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "referee/builtin/builtin_players.h"

namespace Pebblon::Referee {
namespace {

std::vector<std::string> words(std::string_view message) {
    std::vector<std::string> out;
    std::istringstream in{std::string(message)};
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

Termination BuiltinPlayer::start(const std::string&, std::string*) {
    stones_ = {};
    shotIndex_ = 0;
    readyAsked_ = goAsked_ = false;
    return Termination::Normal;
}

// Only the first word is taken as the command, so each call must carry one message. Trailing NULs
// go first because they are not white space and would cling to the last word. Unknown or too short
// messages are ignored.
Termination BuiltinPlayer::send(std::string_view message) {
    while (!message.empty() && message.back() == '\0') message.remove_suffix(1);
    const std::vector<std::string> w = words(message);
    if (w.empty()) return Termination::Normal;
    const std::string command = upper(w[0]);
    if (command == "ISREADY") {
        readyAsked_ = true;
    } else if (command == "POSITION" && w.size() >= 33) {
        // The 33 words are the command and sixteen x y pairs: slot 3 reads w[7] and w[8].
        for (int k = 0; k < STONES_PER_END; ++k) {
            const Point p{std::atof(w[1 + 2 * k].c_str()), std::atof(w[2 + 2 * k].c_str())};
            // Out-of-play slots arrive as 0 0, which is off the sheet.
            stones_[k] = {p, !beyondBackOrSide(p)};
        }
    } else if (command == "SETSTATE" && w.size() >= 2) {
        shotIndex_ = std::atoi(w[1].c_str());
    } else if (command == "GO") {
        goAsked_ = true;
    }
    return Termination::Normal;
}

// Each question is answered once, as its flag is cleared here. The deadline is unused because the
// answer is computed on the spot.
Reply BuiltinPlayer::await(ReplyKind kind, Clock::time_point) {
    Reply reply;
    if (kind == ReplyKind::ReadyOk && readyAsked_) {
        readyAsked_ = false;
        reply.raw = "READYOK";
    } else if (kind == ReplyKind::BestShot && goAsked_) {
        goAsked_ = false;
        reply.shot = chooseShot(stones_, shotIndex_);
        char text[96];
        // %f keeps six decimals, so a vx of 2.12345678 is sent as 2.123457.
        std::snprintf(text, sizeof text, "BESTSHOT %f %f %d", reply.shot.vx, reply.shot.vy, reply.shot.spin);
        reply.raw = text;
        // Answer exactly what the text says, as an external player would be read.
        reply.shot = scanReply(reply.raw, kind).shot;
    } else {
        reply.failure = Termination::Illegal;
        reply.problem = "no question pending";
    }
    reply.completedAt = Clock::now();
    return reply;
}

Shot DrawPlayer::chooseShot(const EndStones&, int) { return teeDraw(profile().physics); }

Shot GreedyPlayer::chooseShot(const EndStones& stones, int shotIndex) {
    return greedyShot(profile(), stones, shotIndex);
}

}  // namespace Pebblon::Referee
