// The two seats of a game as the game loop sees them, whatever protocol they
// speak. The loop (game_loop.h) keeps the game: the ends and shots, the
// clock, the rules through the game's server physics, what follows an end,
// and the record. For every state it stores it tells the seats; it asks the
// side to move for a shot, which comes back as a shot, a concession or a
// fault, within the time that side has left.
//
// The seats turn that into their protocol's conversation: the line protocol
// (an external program, or a built-in answering the same messages), the
// JSON protocol (an engine over TCP, or a built-in), and any later one. A
// protocol whose clients follow the game on an event stream and post their
// shots fits the same calls: `stateStored` stores the state and puts it on
// both streams, `requestShot` waits for the mover's post, and the shot's
// clock starts when the state was stored (`ShotAnswer::clockStarted`). A
// game whose ends begin with a choice (mixed doubles: a setup before each
// end) stores the state that awaits it and asks the chooser (`requestSetup`);
// its ten deliveries an end are the loop's to count, not the seats'.
//
// Where protocols differ, the seats say so here and the loop asks them: the
// greeting, what each side is told and when, which of a side's throwers
// throws a shot, how an extra end's clock starts, the words of a late reply.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "referee/game/game.h"
#include "referee/game/game_log.h"
#include "referee/physics/server_frame.h"

namespace Pebblon::Referee {

class ShotThrower;

// The game between stored states. `end` and `shot` name the next shot; once
// the game is decided on the sheet, `end` is one past the last end played,
// `shot` 0 and the sheet empty (as the servers leave it).
struct GameState {
    int end = 0;
    int shot = 0;                // 0 to the end's deliveries - 1; its deliveries while the end is scored
    int hammer = 1;              // game side throwing last in `end`
    EndStones stones{};          // in the record's frame
    std::vector<int> endScores;  // by end from 0, positive for game side 0; a start position's past ends first
    std::array<int64_t, 2> timeLeftMs{};
    bool over = false;                             // decided, or lost by a side (the record says how)
    std::optional<MixedDoublesPlay> mixedDoubles;  // mixed doubles only

    // A mixed-doubles end that waits for its setup: no stone placed, nobody to move.
    bool setupDue() const { return mixedDoubles && !mixedDoubles->setup; }
};

// What the seats may look at: the state, the record so far (names, settings,
// seed, shots, result) and the throwers (whose seeds a protocol may announce).
struct GameView {
    const GameState& state;
    const GameRecord& record;
    const ShotThrower& thrower;

    const GameSettings& settings() const { return record.settings; }
    int sideToMove() const { return teamOfSlot(state.shot, state.hammer); }
};

// Why a seat could not go on: the side at fault loses, for `reason`.
struct SeatFault {
    int side = 0;
    Termination reason = Termination::Illegal;
    std::string problem;
};
using SeatOutcome = std::optional<SeatFault>;  // nothing: all went well

// A side's answer to a shot request.
struct ShotAnswer {
    Termination failure = Termination::Normal;  // a fault: no shot, `problem` says why
    std::string problem;
    bool conceded = false;
    Shot shot;                         // in the record's frame
    Clock::time_point clockStarted{};  // when this side's clock began to run for the shot
    Clock::time_point arrivedAt{};     // when the answer was complete
};

// The chooser's answer to a setup request (mixed doubles).
struct SetupAnswer {
    Termination failure = Termination::Normal;  // a fault: no setup, `problem` says why
    std::string problem;
    EndSetup asked = EndSetup::CenterHouse;
};

// How a side's clock stands at the start of an extra end.
enum class ExtraEndClock {
    AddedToBoth,  // the extra end's time is added to what is left
    FreshBudget,  // the extra end's time replaces what is left (the newer servers)
    OnePool,      // one pool of the extra ends' time serves every extra end (the newest servers)
};

class Seats {
public:
    virtual ~Seats() = default;

    virtual const std::string& name(int side) const = 0;
    virtual ExtraEndClock extraEndClock() const = 0;
    // Which of `side`'s throwers (0 to THROWERS_PER_SIDE - 1) throws shot `shotIndex` of an end.
    virtual int thrower(int side, int shotIndex) const = 0;
    // Whether `shotPlayed` wants the stones' paths even when the record keeps none.
    virtual bool wantsPaths() const { return false; }
    // The problem a record names for an answer that came after the side's time ran out.
    virtual const char* lateAnswer() const = 0;

    // Starts both sides and greets them, up to the first state; `log` keeps
    // the conversation for the record. `game` holds the starting state.
    virtual SeatOutcome open(const GameView& game, GameLog& log) = 0;
    // An end begins at its first shot (not called for an end a start position enters part-played).
    virtual SeatOutcome beginEnd(const GameView&) { return std::nullopt; }
    // A new state is stored; the side to move is `game.sideToMove()`.
    virtual SeatOutcome stateStored(const GameView& game) = 0;
    // Mixed doubles: asks `side` for the setup of the end whose state awaiting
    // it is stored; the answer comes within `allowed`, which is not charged.
    virtual SetupAnswer requestSetup(int side, const GameView&, std::chrono::milliseconds) {
        (void)side;
        return {Termination::Illegal, "this protocol has no end setup", EndSetup::CenterHouse};
    }
    // Asks `side` for its shot in the stored state, allowed `allowed` from the
    // moment its clock starts; the answer comes by that deadline at the latest.
    virtual ShotAnswer requestShot(int side, const GameView& game, std::chrono::milliseconds allowed) = 0;
    // The shot is thrown: `before` is the state it was thrown in, `shot` what
    // came of it (with paths when `wantsPaths`). The next state is not stored yet.
    virtual void shotPlayed(const GameState& before, const ShotRecord& shot) {
        (void)before;
        (void)shot;
    }
    // The end just played is scored (`game.state.endScores.back()`); the next state is not stored yet.
    virtual SeatOutcome endScored(const GameView&) { return std::nullopt; }
    // The game is over, as the record says; tells the sides and ends them:
    // no process of theirs is left afterwards.
    virtual void close(const GameView& game) = 0;
};

}  // namespace Pebblon::Referee
