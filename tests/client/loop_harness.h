// Drives the command loop through real file descriptors with stand-in
// engines: every input block is one SOCK_SEQPACKET record, so one
// record is exactly one read of the loop, and every reply write arrives as
// one output record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/text/client_field.h"
#include "client/text/command_loop.h"

namespace Pebblon::Testing {

// An engine that answers every GO with one shot and does nothing else;
// `onDecide`, when set, runs first.
struct FixedShotEngine : Engine {
    MoveXY shot{};
    std::function<void()> onDecide;

    void prepare(const EngineGame&) override {}
    void newGame() override {}
    MoveXY decide(const Brumo::DecisionInput&) override {
        if (onDecide) onDecide();
        return shot;
    }
    void afterMove() override {}
    std::optional<double> searchedValue(const Brumo::DecisionInput&, uint64_t) override { return std::nullopt; }
};

// What the stand-in engine saw and did, in order.
struct EngineRecorder : Engine {
    const ClientField* field = nullptr;   // the loop's record, copied at each GO
    uint64_t moveWord = 0;                // handed back for every GO
    int prepared = 0;                     // calls of prepare
    EngineGame game{};                    // the game the last prepare set
    std::vector<ClientField> fieldsAtGo;  // the record when decide was called
    std::vector<Brumo::DecisionInput> inputsAtGo;
    std::vector<std::string> events;  // "decide", "reset", "after", "value"
    // The positions valued before an end, in order, and what each is worth
    // to the side to throw (nothing: not searched).
    std::vector<Brumo::DecisionInput> valued;
    std::function<std::optional<double>(const Brumo::DecisionInput&)> valueOf;

    void prepare(const EngineGame& g) override {
        ++prepared;
        game = g;
    }
    void newGame() override { events.push_back("reset"); }
    MoveXY decide(const Brumo::DecisionInput& in) override;
    void afterMove() override { events.push_back("after"); }
    std::optional<double> searchedValue(const Brumo::DecisionInput& in, uint64_t) override {
        events.push_back("value");
        valued.push_back(in);
        return valueOf ? valueOf(in) : std::nullopt;
    }
};

struct LoopRun {
    int result = 0;
    std::vector<std::string> replies;  // one entry per write of the loop
    ClientField field{};
    EngineRecorder engine;
};

// Runs recvCommand on `blocks` (each one read) followed by the end of the
// input, starting from `start`, leaving after the `gameLimit`-th GAMEOVER.
LoopRun runLoop(const std::vector<std::string>& blocks, const ClientField& start = ClientField{}, uint64_t moveWord = 0,
                int gameLimit = DEFAULT_GAME_LIMIT);

// The record as "NEWGAME" leaves a zero record.
ClientField afterNewGame();

// A message with its terminating NUL.
std::string msg(const std::string& text);

}  // namespace Pebblon::Testing
