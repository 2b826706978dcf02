// Plays one conversation through the real command loop on real descriptors,
// with a cheap stand-in engine, and reports the first thing that went wrong. Shared by the libFuzzer target and the
// regression tests.
//
// Every read is one SOCK_SEQPACKET record, so the loop sees exactly the
// blocks it is given; replies go to a 1 MiB pipe drained after the run. The
// record lives on the heap at its exact size, so a write past its end is
// caught by AddressSanitizer, and the stand-in engine checks it every time the
// loop hands over control (GO, every fresh start, after every reply).
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/text/client_field.h"
#include "client/text/command_loop.h"
#include "client/game_limit.h"
#include "fuzz/record_checks.h"

namespace Pebblon::Fuzzing {

// Room for the most replies MAX_READS blocks can ask for ("GO" + NUL is
// three bytes, a reply at most 32).
inline constexpr int REPLY_PIPE_BYTES = 1 << 20;
inline constexpr int INPUT_SOCKET_BYTES = 1 << 20;

// The fuzz target's game limit: small enough that game-limit exits are
// common, large enough that most conversations run to their end.
inline constexpr int FUZZ_GAME_LIMIT = 5;

// The reply to "GO" for a packed shot, straight from the definition of the
// reply values: 16-bit velocity indices in steps of 12.4 / 65536 m/s from
// -3.1 and 26.9, the curl in bit 32, values rounded to single precision.
inline std::string expectedBestShot(uint64_t word) {
    constexpr double step = 0.000189208984375;
    const double u = static_cast<double>(word & 0xFFFF);
    const double w = static_cast<double>((word >> 16) & 0xFFFF);
    const float vx = static_cast<float>(u * step - 3.1);
    const float vy = static_cast<float>(-(w * step + 26.9));
    char text[64];
    std::snprintf(text, sizeof text, "BESTSHOT %f %f %d", static_cast<double>(vx), static_cast<double>(vy),
                  static_cast<int>((word >> 32) & 1));
    return text;
}

// The stand-in decision: a word derived from what the loop handed over,
// with every bit used (the loop must ignore the bits the reply does not
// carry).
inline uint64_t standInShot(const Brumo::DecisionInput& in, uint64_t decisionsSoFar) {
    uint64_t x = decisionsSoFar * 0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(in.timeLeftMs) ^
                 (static_cast<uint64_t>(in.scoreBalance) << 17) ^ (static_cast<uint64_t>(in.shot) << 40) ^
                 static_cast<uint64_t>(in.end);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

struct ConversationOutcome {
    int result = 0;
    std::string replies;          // every byte the loop wrote
    std::vector<uint64_t> shots;  // what the stand-in decided, in order
    std::string fault;            // the first broken rule; empty when none
};

namespace detail {

// The stand-in engine: decides cheaply and checks the record and the order
// of the loop's calls at each of them.
struct Observer final : Engine {
    const ClientField* field = nullptr;
    ClientField lastSeen{};
    std::vector<uint64_t> shots;
    int prepared = 0;
    int resets = 0;
    bool replyPending = false;  // between a decision and its after-move call
    std::string fault;

    void note(const char* what) {
        if (what != nullptr && fault.empty()) fault = what;
    }
    void checkpoint(bool atGo) {
        note(atGo ? recordFaultAtGo(*field) : recordFault(*field));
        note(countersShrank(lastSeen, *field));
        lastSeen = *field;
    }

    void prepare(const EngineGame& game) override {
        if (prepared++ != 0) note("the engine was prepared twice");
        if (game.profile.model != MotionModel::Classic) note("the old protocol's game prepared on another ice");
        checkpoint(false);
    }
    MoveXY decide(const Brumo::DecisionInput& in) override {
        if (prepared == 0) note("a decision before the engine was prepared");
        if (replyPending) note("a second decision before the first reply was finished");
        checkpoint(true);
        const MoveXY shot{standInShot(in, shots.size())};
        shots.push_back(shot.word);
        replyPending = true;
        return shot;
    }
    void newGame() override {
        if (replyPending) note("tables reset between a decision and its reply");
        ++resets;
        checkpoint(false);
    }
    void afterMove() override {
        if (!replyPending) note("after-move call without a decision");
        replyPending = false;
        checkpoint(false);
    }
    std::optional<double> searchedValue(const Brumo::DecisionInput&, uint64_t) override {
        note("a position valued in the old protocol, which has no set-ups");
        return std::nullopt;
    }
};

inline std::string upperCased(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

inline int64_t occurrences(const std::vector<std::string>& upperReads, std::string_view word) {
    int64_t n = 0;
    for (const std::string& read : upperReads)
        for (std::size_t at = read.find(word); at != std::string::npos; at = read.find(word, at + word.size())) ++n;
    return n;
}

}  // namespace detail

// One output pipe for many conversations: creating a 1 MiB pipe per fuzz
// input would cost more than the conversation.
class ConversationDriver {
public:
    ConversationDriver() {
        if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0 ||
            ::fcntl(pipe_[1], F_SETPIPE_SZ, REPLY_PIPE_BYTES) < REPLY_PIPE_BYTES)
            setupError_ = "harness: no 1 MiB reply pipe";
    }
    ~ConversationDriver() {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    ConversationDriver(const ConversationDriver&) = delete;
    ConversationDriver& operator=(const ConversationDriver&) = delete;

    ConversationOutcome play(const std::vector<std::string>& reads, int gameLimit) {
        ConversationOutcome out;
        if (setupError_ != nullptr) {
            out.fault = setupError_;
            return out;
        }
        drain();
        int in[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, in) != 0) {
            out.fault = "harness: no input socket";
            return out;
        }
        const int sendBuffer = INPUT_SOCKET_BYTES;
        ::setsockopt(in[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        for (const std::string& read : reads)
            if (::send(in[1], read.data(), read.size(), MSG_DONTWAIT | MSG_NOSIGNAL) !=
                static_cast<ssize_t>(read.size())) {
                out.fault = "harness: the input socket is full";
                ::close(in[0]);
                ::close(in[1]);
                return out;
            }
        ::shutdown(in[1], SHUT_WR);  // the server hangs up after its last block

        auto field = std::make_unique<ClientField>();  // the zero record of process start
        detail::Observer observer;
        observer.field = field.get();
        out.result = recvCommand(in[0], pipe_[1], observer, *field, gameLimit);
        ::close(in[0]);
        ::close(in[1]);
        out.replies = drain();
        out.shots = observer.shots;

        observer.checkpoint(false);
        out.fault = observer.fault;
        if (out.fault.empty()) out.fault = endFault(reads, out, observer, *field);
        return out;
    }

private:
    std::string drain() {
        std::string bytes;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(pipe_[0], chunk, sizeof chunk);
            if (n > 0) {
                bytes.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return bytes;
        }
    }

    static std::string endFault(const std::vector<std::string>& reads, const ConversationOutcome& out,
                                const detail::Observer& observer, const ClientField& field) {
        std::vector<std::string> upper;
        for (const std::string& read : reads) upper.push_back(detail::upperCased(read));

        if (observer.replyPending) return "the last decision never finished its reply";
        if (out.result != LOGIN_REFUSED && out.result != LOOP_FINISHED) return "the loop returned an unknown result";
        if (out.result == LOGIN_REFUSED && detail::occurrences(upper, "LOGIN NG") == 0)
            return "login refused without a LOGIN NG";
        if (gamesCounted(field) > detail::occurrences(upper, "GAMEOVER"))
            return "more games counted than GAMEOVER messages sent";

        // The output is exactly the replies, whole and in order: READYOK, or
        // the BESTSHOT text of each decision.
        std::size_t at = 0, shot = 0;
        int64_t ready = 0;
        const std::string_view text = out.replies;
        while (at < text.size()) {
            if (text.substr(at).starts_with("READYOK")) {
                at += 7;
                ++ready;
                continue;
            }
            if (shot < out.shots.size()) {
                const std::string expected = expectedBestShot(out.shots[shot]);
                if (text.substr(at).starts_with(expected)) {
                    at += expected.size();
                    ++shot;
                    continue;
                }
            }
            return "the output holds something other than whole replies";
        }
        if (shot != out.shots.size()) return "a decision without its BESTSHOT reply";
        if (ready > observer.resets || ready > detail::occurrences(upper, "ISREADY"))
            return "READYOK without an ISREADY";
        if (static_cast<int64_t>(out.shots.size()) > detail::occurrences(upper, "GO"))
            return "more decisions than GO messages";
        return {};
    }

    int pipe_[2] = {-1, -1};
    const char* setupError_ = nullptr;
};

}  // namespace Pebblon::Fuzzing
