/*
 * Reads blocks from the server, upper-cases them, splits them at NULs and passes each message to
 * handle. SETSTATE, POSITION and SCORE change the shared ClientField, and GO turns that record
 * into a decision input, so the state messages have to arrive before the GO that relies on them.
 * Replies are written straight to the output descriptor. The loop ends through the Read and Next
 * results, which run translates into its return codes.
 */
#include "client/text/command_loop.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "client/text/best_shot_reply.h"
#include "client/text/decision_input_reader.h"
#include "client/text/get_argument.h"

namespace Pebblon {

namespace {

constexpr auto UNRECOGNISED_PAUSE = std::chrono::milliseconds(1);
constexpr char READY_REPLY[] = "READYOK";
// No message starts, and no message's NUL is looked for, past this index.
constexpr std::size_t LAST_MESSAGE_START = INPUT_BLOCK_BYTES - 2;

bool contains(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

// Scores come from the wire; clamp instead of overflowing on absurd values.
int32_t saturate(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// Holds one conversation. The descriptors, engine and record belong to the caller; the buffers and
// the count of finished games last as long as this object.
class CommandLoop {
public:
    CommandLoop(int inputFd, int outputFd, Engine& engine, ClientField& field, int gameLimit)
        : input_(inputFd), output_(outputFd), engine_(engine), field_(field), gameLimit_(gameLimit) {}

    int run();

private:
    // Nothing means a non-blocking descriptor had no data. The zeroed block is then handled as one
    // empty message, whose pause in handle keeps run from spinning.
    enum class Read { Block, Nothing, Ended };
    enum class Next { Continue, LoginRefused, Finished };

    Read readBlock();
    Next handle(const char* message);
    const char* argument(const char* message, int index);

    void onNewGame();
    void onPosition(const char* message);
    void onSetState(const char* message);
    void onGo(const char* message);
    void onScore(const char* message);
    Next onGameOver(const char* message);

    // Used between ends as well as between games, since onScore calls it too.
    void resetTables() { engine_.newGame(); }
    void writeReply(const char* text, std::size_t length);

    int input_;
    int output_;
    Engine& engine_;
    ClientField& field_;
    const int gameLimit_;
    // One spare byte keeps a full 1024-byte read a terminated string.
    char block_[INPUT_BLOCK_BYTES + 1];
    char reply_[REPLY_BUFFER_BYTES];
    // Overwritten by each call of argument(), so a returned pointer is good only until the next
    // call.
    char argument_[ARGUMENT_CAPACITY];
    int gamesOver_ = 0;
};

int CommandLoop::run() {
    engine_.prepare(EngineGame{CLASSIC_PROFILE});
    for (;;) {
        // read adds no NUL. The zeros end the last message of a short read and stop the inner
        // loop; without them, bytes of an earlier block would be handled again.
        std::memset(block_, 0, sizeof block_);
        std::memset(reply_, 0, sizeof reply_);
        const Read read = readBlock();
        if (read == Read::Ended) return LOOP_FINISHED;
        // Makes the keyword tests in handle independent of case; arguments are upper-cased too, so
        // "win" counts as "WIN".
        for (std::size_t i = 0; i < INPUT_BLOCK_BYTES; ++i)
            if (block_[i] >= 'a' && block_[i] <= 'z') block_[i] = static_cast<char>(block_[i] - 'a' + 'A');

        // Messages are NUL-separated; an empty message ends the block, and
        // nothing is carried over to the next read.
        std::size_t start = 0;
        for (;;) {
            const char* message = block_ + start;
            const Next next = handle(message);
            if (next == Next::LoginRefused) return LOGIN_REFUSED;
            if (next == Next::Finished) return LOOP_FINISHED;
            const std::size_t end = start + std::strlen(message);
            // For "ISREADY", NUL, "NEWGAME", NUL: end is 7, start becomes 8, the next end is 15,
            // and the zero at 16 stops the loop. The index test must come first: a message filling
            // the whole block gives end 1024, and block_[1025] is outside the array.
            if (end > LAST_MESSAGE_START || block_[end + 1] == '\0') break;
            start = end + 1;
            if (start > LAST_MESSAGE_START) break;
        }
    }
}

CommandLoop::Read CommandLoop::readBlock() {
    for (;;) {
        const ssize_t n = ::read(input_, block_, INPUT_BLOCK_BYTES);
        if (n > 0) return Read::Block;
        if (n == 0) return Read::Ended;  // the server closed our input
        // A signal interrupted the call before any data came, so it is simply repeated.
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Read::Nothing;
        return Read::Ended;
    }
}

const char* CommandLoop::argument(const char* message, int index) {
    GetArgument(argument_, sizeof argument_, message, index);  // empty when missing
    return argument_;
}

CommandLoop::Next CommandLoop::handle(const char* message) {
    // Substring tests in a fixed order: "TOTALSCORE" must be swallowed before
    // "SCORE" is looked for.
    if (contains(message, "CONNECTED")) return Next::Continue;
    if (contains(message, "LOGIN OK")) return Next::Continue;
    if (contains(message, "LOGIN NG")) return Next::LoginRefused;
    if (contains(message, "ISREADY")) {
        resetTables();
        // The length leaves out the terminating NUL, so seven bytes are sent.
        writeReply(READY_REPLY, sizeof READY_REPLY - 1);
        return Next::Continue;
    }
    if (contains(message, "NEWGAME")) {
        onNewGame();
        return Next::Continue;
    }
    if (contains(message, "POSITION")) {
        onPosition(message);
        return Next::Continue;
    }
    if (contains(message, "SETSTATE")) {
        onSetState(message);
        return Next::Continue;
    }
    // "GAMEOVER" does not contain "GO", so it gets past this test to its own one below.
    if (contains(message, "GO")) {
        onGo(message);
        return Next::Continue;
    }
    if (contains(message, "TIMEOUT") || contains(message, "CONCEDE") || contains(message, "RUNSHOT") ||
        contains(message, "TOTALSCORE"))
        return Next::Continue;
    if (contains(message, "SCORE")) {
        onScore(message);
        return Next::Continue;
    }
    if (contains(message, "GAMEOVER")) return onGameOver(message);
    if (contains(message, "DISCONNECT")) return Next::Finished;
    std::this_thread::sleep_for(UNRECOGNISED_PAUSE);
    return Next::Continue;
}

void CommandLoop::onNewGame() {
    field_.totalScore[0] = field_.totalScore[1] = 0;
    std::memset(field_.scoreByEnd, 0, sizeof field_.scoreByEnd);
    field_.scoreBalance = 0;
    field_.hammer[0] = 0;
    field_.hammer[1] = 1;
    field_.end = 0;
    // Makes the next GO work out the side again. Wins, losses and draws are kept, because they run
    // across games.
    field_.mySide = -1;
    resetTables();
}

void CommandLoop::onPosition(const char* message) {
    for (int k = 0; k < RECEIVED_STONES; ++k) {
        // Words 1 and 2 are stone 0, words 3 and 4 stone 1, and so on. A missing word comes back
        // empty and is read as 0.
        field_.stone[k][0] = static_cast<float>(std::atof(argument(message, 2 * k + 1)));
        field_.stone[k][1] = static_cast<float>(std::atof(argument(message, 2 * k + 2)));
    }
}

void CommandLoop::onSetState(const char* message) {
    field_.shot = std::atoi(argument(message, 1));
    field_.end = std::atoi(argument(message, 2));
    field_.numEnds = std::atoi(argument(message, 3));
}

void CommandLoop::onGo(const char* message) {
    for (int side = 0; side < 2; ++side) {
        const int64_t ms = std::atoi(argument(message, side + 1));
        // A missing, unreadable or zero time is stored as -1, the record's mark for "not given".
        field_.timeLeft[side] = ms == 0 ? -1 : ms;
    }
    // The first GO of a game shows which side we are: shot 0 gives side 0, shot 1 gives side 1.
    // This needs field_.shot from SETSTATE. Later ends keep mySide even when the throwing order
    // has changed.
    if (field_.mySide < 0) {
        field_.mySide = field_.shot % 2 != 0 ? 1 : 0;
        // Side 1 holds the hammer in the first end, so the side number is also the hammer flag.
        field_.myHammer = field_.mySide;
    }
    const MoveXY shot = engine_.decide(readDecisionInput(field_));
    const std::size_t length = formatBestShot(shot.word, reply_, sizeof reply_);
    writeReply(reply_, length);
    // Called once the reply has been written, so its work does not delay the shot.
    engine_.afterMove();
}

// A positive score is points for side 0, a negative one for side 1, and zero a blank end.
void CommandLoop::onScore(const char* message) {
    const int v = std::atoi(argument(message, 1));
    // SETSTATE may have put any number in `end`; only the first
    // RECORDED_ENDS ends are recorded.
    const bool endRecorded = field_.end >= 0 && field_.end < RECORDED_ENDS;
    if (v != 0) {
        const int k = v > 0 ? 0 : 1;
        // Negating in 64 bits avoids overflow for the lowest int: 2147483648 is then clamped to
        // 2147483647.
        const int32_t points = saturate(v > 0 ? int64_t{v} : -int64_t{v});
        field_.scoreBalance = saturate(int64_t{field_.scoreBalance} + v);
        field_.totalScore[k] = saturate(int64_t{field_.totalScore[k]} + points);
        if (endRecorded) {
            field_.scoreByEnd[field_.end][k] = points;
            field_.scoreByEnd[field_.end][1 - k] = 0;
        }
    }
    // The hammer passes only when the side holding it scores.
    const bool side0Scored = endRecorded ? field_.scoreByEnd[field_.end][0] > 0 : v > 0;
    const bool side1Scored = endRecorded ? field_.scoreByEnd[field_.end][1] > 0 : v < 0;
    // With hammer {0, 1}, a score of -2 gives side 1 two points and turns the flags into {1, 0}. A
    // score of 2 is a steal by side 0, and the flags stay.
    if ((side0Scored && field_.hammer[0] == 1) || (side1Scored && field_.hammer[1] == 1)) {
        const int32_t h = field_.hammer[0];
        field_.hammer[0] = field_.hammer[1];
        field_.hammer[1] = h;
        field_.myHammer = 1 - field_.myHammer;
    }
    // Clears the board for the next end; field_.end stays as it is until SETSTATE or NEWGAME
    // changes it.
    field_.shot = 0;
    std::memset(field_.stone, 0, sizeof field_.stone);
    resetTables();
}

CommandLoop::Next CommandLoop::onGameOver(const char* message) {
    const char* result = argument(message, 1);
    const int side = field_.mySide;
    // A game that ends before our first "GO" has no side to credit; it still
    // counts towards the game limit.
    if (side == 0 || side == 1) {
        // Any result with neither "WIN" nor "LOSE" in it, a missing one included, counts as a
        // draw.
        if (contains(result, "WIN")) ++field_.wins[side];
        else if (contains(result, "LOSE")) ++field_.losses[side];
        else ++field_.draws[side][field_.myHammer != 0 ? 1 : 0];
    }
    ++gamesOver_;
    // A limit of 1 or less ends the loop at the first GAMEOVER.
    return gamesOver_ >= gameLimit_ ? Next::Finished : Next::Continue;
}

void CommandLoop::writeReply(const char* text, std::size_t length) {
    // A reply the server can no longer read is dropped; the end of our input
    // then ends the loop.
    while (length > 0) {
        const ssize_t n = ::write(output_, text, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // write may accept only part of the text: if 3 of 7 bytes went out, the next pass sends
        // the other 4.
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

}  // namespace

// The record is the caller's, so its counts can still be read after the loop object is gone.
int recvCommand(int inputFd, int outputFd, Engine& engine, ClientField& field, int gameLimit) {
    CommandLoop loop(inputFd, outputFd, engine, field, gameLimit);
    return loop.run();
}

}  // namespace Pebblon
