/*
 * Formats the referee's messages and recognises the player's replies. Each message gets its
 * closing NUL from terminated, as part of the string, so it must be sent with its full size.
 * scanReply keeps no state between calls: it splits all the bytes received so far into tokens and
 * tells whether they are a whole reply, may still become one, or cannot. A caller can therefore
 * pass the same growing buffer again after each read.
 */
#include "referee/protocol/text/protocol.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Pebblon::Referee {
namespace {

std::string terminated(std::string text) {
    text.push_back('\0');
    return text;
}

bool isSeparator(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Keeps out forms that strtod would accept but the protocol does not want, such as "inf", "nan"
// and "0x1p3".
bool isNumberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Only a is converted to capitals, so b must be given in capitals: "readyok" matches "READYOK",
// but not the other way round.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

bool isPrefixNoCase(std::string_view partial, std::string_view word) {
    return partial.size() <= word.size() && equalsNoCase(partial, word.substr(0, partial.size()));
}

// The text is a view into the scanned bytes and must not outlive them. Only the last token can be
// unterminated, because a separator is what ends the others.
struct Token {
    std::string_view text;
    bool terminated;
};

std::vector<Token> tokenize(std::string_view bytes) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && isSeparator(bytes[i])) ++i;
        if (i == bytes.size()) break;
        const size_t start = i;
        while (i < bytes.size() && !isSeparator(bytes[i])) ++i;
        tokens.push_back({bytes.substr(start, i - start), i < bytes.size()});
    }
    return tokens;
}

bool parseDouble(std::string_view text, double* out) {
    // strtod needs a closing NUL, which a view into the reply does not offer.
    const std::string s(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The end check refuses leftovers, as in "1.2.3", where parsing stops at the second dot;
    // ERANGE catches overflow such as "1e999".
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

ScanResult illegal(std::string problem) {
    ScanResult r;
    r.state = ScanState::Illegal;
    r.problem = std::move(problem);
    return r;
}

}  // namespace

std::string isReadyMessage() { return terminated("ISREADY"); }

std::string newGameMessage(std::string_view firstName, std::string_view secondName) {
    return terminated("NEWGAME " + std::string(firstName) + " " + std::string(secondName));
}

std::string positionMessage(const EndStones& stones) {
    std::string text = "POSITION";
    char buffer[64];
    for (const SlotStone& s : stones) {
        // Each slot keeps its place in the message, so a stone out of play is sent as 0.000000
        // 0.000000 instead of being left out.
        const Point p = s.inPlay ? s.at : Point{0.0, 0.0};
        std::snprintf(buffer, sizeof buffer, " %.6f %.6f", p.x, p.y);
        text += buffer;
    }
    return terminated(std::move(text));
}

std::string setStateMessage(int shot, int end, int numEnds) {
    return terminated("SETSTATE " + std::to_string(shot) + " " + std::to_string(end) + " " + std::to_string(numEnds));
}

std::string goMessage(int64_t firstSideMs, int64_t secondSideMs) {
    return terminated("GO " + std::to_string(firstSideMs) + " " + std::to_string(secondSideMs));
}

std::string scoreMessage(int signedScore) { return terminated("SCORE " + std::to_string(signedScore)); }

std::string gameOverMessage(std::string_view outcome) { return terminated("GAMEOVER " + std::string(outcome)); }

std::string disconnectMessage() { return terminated("DISCONNECT"); }

ScanResult scanReply(std::string_view bytes, ReplyKind kind) {
    // The limit counts separators too, and bounds what a player can send without ever finishing a
    // reply: 1024 bytes are still scanned, 1025 are illegal.
    if (bytes.size() > MAX_REPLY_BYTES)
        return illegal("reply longer than " + std::to_string(MAX_REPLY_BYTES) + " bytes");
    const std::vector<Token> tokens = tokenize(bytes);
    const std::string_view word = kind == ReplyKind::ReadyOk ? "READYOK" : "BESTSHOT";
    const size_t wanted = kind == ReplyKind::ReadyOk ? 1 : 4;
    ScanResult result;
    // Nothing but separators is still Incomplete, so stray NULs or line ends before a reply do no
    // harm.
    if (tokens.empty()) return result;
    const Token& head = tokens[0];
    // Servers of this protocol take CONCEDE in place of a shot: the game is given up.
    constexpr std::string_view concede = "CONCEDE";
    // A lone word without a separator may still grow: "CON" is Incomplete and "CONCEDE" is
    // CompleteUnterminated. Once a separator follows, "CON " falls through to the check of the
    // expected word and is illegal.
    if (kind == ReplyKind::BestShot && !head.terminated && tokens.size() == 1 && isPrefixNoCase(head.text, concede)) {
        result.conceded = head.text.size() == concede.size();
        if (result.conceded) result.state = ScanState::CompleteUnterminated;
        return result;
    }
    if (kind == ReplyKind::BestShot && equalsNoCase(head.text, concede)) {
        if (tokens.size() > 1) return illegal("unexpected text after CONCEDE");
        result.conceded = true;
        result.state = ScanState::Complete;
        return result;
    }
    if (!head.terminated && tokens.size() == 1 && isPrefixNoCase(head.text, word)) {
        // READYOK is a whole reply by itself, while a bare BESTSHOT still lacks its three numbers
        // and stays Incomplete.
        if (head.text.size() == word.size() && wanted == 1) result.state = ScanState::CompleteUnterminated;
        return result;
    }
    if (!equalsNoCase(head.text, word)) return illegal("expected " + std::string(word));
    if (tokens.size() > wanted) return illegal("unexpected text after the reply");
    // This comes before the check for missing tokens, so that "BESTSHOT x" is refused at once and
    // not only when the deadline passes.
    for (size_t i = 1; i < tokens.size(); ++i)
        for (char c : tokens[i].text)
            if (!isNumberChar(c)) return illegal("not a number: " + std::string(tokens[i].text));
    if (tokens.size() < wanted) return result;
    if (kind == ReplyKind::BestShot) {
        if (!parseDouble(tokens[1].text, &result.shot.vx) || !parseDouble(tokens[2].text, &result.shot.vy))
            return illegal("malformed velocity");
        const std::string_view spinText = tokens[3].text;
        // The comparison is by text, so "1.0", "+1" and "01" are refused although they are numbers
        // equal to 1.
        if (spinText != "0" && spinText != "1") return illegal("spin must be 0 or 1, got " + std::string(spinText));
        result.shot.spin = spinText == "1" ? 1 : 0;
    }
    // Without a separator the last token may go on: "BESTSHOT 0 2.5 1" could yet become "BESTSHOT
    // 0 2.5 10", which is illegal.
    result.state = tokens.back().terminated ? ScanState::Complete : ScanState::CompleteUnterminated;
    return result;
}

}  // namespace Pebblon::Referee
