// A game as the runner keeps it: its settings, and its record (ends, shots,
// the conversation, the result).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "referee/physics/execution_noise.h"
#include "referee/rules/game_profile.h"
#include "referee/game/termination.h"
#include "referee/process/child_process.h"
#include "referee/rules/mixed_doubles.h"
#include "referee/rules/rules.h"
#include "referee/rules/start_position.h"

namespace Pebblon::Referee {

// What SETSTATE gives as the number of ends during an extra end. Servers
// differ: some keep the scheduled number (so end >= number of ends), others
// grow it to end + 1 (so the extra end looks like a last end).
enum class ExtraEndNumEnds { Grow, Keep };

struct GameSettings {
    int ends = 10;
    int extraEndsCap = 1;          // extra ends played on a tie before it is a draw
    bool alwaysExtraEnds = false;  // play every extra end, tied or not (to exercise them)
    ExtraEndNumEnds extraEndNumEnds = ExtraEndNumEnds::Grow;
    int64_t extraEndTimeMs = 0;                                  // added to both clocks as each extra end begins
    int64_t thinkingTimeMs = 150000;                             // per side and game, unless the side has its own
    std::array<std::optional<int64_t>, 2> sideThinkingTimeMs{};  // by game side
    int64_t timeMarginMs = 100;                                  // a reply this late past the clock still counts
    int64_t readyTimeoutMs = 15000;                              // to answer ISREADY
    GameProfile profile;                                         // the physics and the rules
    Protocol protocol = Protocol::Text;
    NoiseSettings noise;              // under the classic physics
    ServerNoiseSettings serverNoise;  // under fcv1, the servers' own
    double maxShotSpeed = 40.0;       // m/s; under the classic physics a faster shot is thrown away
    bool trajectory = false;          // JSON engines get each shot's trajectory in `last_move`
    bool revealSeeds = false;         // JSON engines get each thrower's seed in `is_ready` (else null)
    bool recordPaths = true;          // keep the path of every moving stone in the record

    int64_t startingClockMs(int side) const { return sideThinkingTimeMs[side].value_or(thinkingTimeMs); }
    // The number of ends SETSTATE announces while `end` (from 0) is played.
    int announcedNumEnds(int end) const {
        return extraEndNumEnds == ExtraEndNumEnds::Keep ? ends : std::max(ends, end + 1);
    }
};

struct ShotRecord {
    int end = 0;
    int shot = 0;
    int side = 0;  // game side that threw
    Shot asked;
    Shot thrown;
    bool discarded = false;  // too fast: the stone was removed unplayed
    bool hogViolation = false;
    bool guardZoneFoul = false;
    double thinkMs = 0.0;
    std::array<int64_t, 2> timeLeftMs{};
    EndStones after{};
    std::optional<ShotPaths> paths;  // when recorded; none for a shot thrown away
};

// How a mixed-doubles end was set up: who chose, what was asked and what
// was played (a power play refused is `center_house`), and where the placed
// stones went (the guard of the side throwing first, the hammer's house stone).
struct EndSetupRecord {
    int chooser = FIRST_END_CHOOSER;  // game side
    EndSetup asked = EndSetup::CenterHouse;
    EndSetup played = EndSetup::CenterHouse;
    Point guard;  // in the record's frame
    Point house;
};

struct EndRecord {
    int end = 0;
    int firstSide = 0;                    // game side throwing first in this end
    int score = 0;                        // signed, positive for game side 0
    EndStones stones{};                   // where the stones lay when the end was scored
    std::optional<EndSetupRecord> setup;  // mixed doubles
};

struct MessageRecord {
    double atMs = 0.0;  // since the game began
    int side = 0;       // game side, or -1 for both
    bool fromPlayer = false;
    std::string text;
    size_t length = 0;  // bytes the player wrote, when `text` keeps only the start of them
};

struct GameRecord {
    std::array<std::string, 2> names;    // game side 0 throws first in the first end
    int firstHammerSide = 1;             // the side throwing last in the first end played
    std::optional<StartPosition> start;  // the situation the game started from, if not the first end at 0-0
    uint64_t seed = 0;
    GameSettings settings;
    std::vector<EndRecord> ends;
    std::vector<ShotRecord> shots;
    std::vector<MessageRecord> messages;
    std::array<int, 2> total{};
    int winner = -1;  // game side, -1 for a draw
    Termination termination = Termination::Normal;
    int failedSide = -1;
    std::string problem;
    std::array<double, 2> timeUsedMs{};

    // The game ends here, lost by `side` for `reason`.
    void lose(int side, Termination reason, std::string why) {
        termination = reason;
        failedSide = side;
        problem = std::move(why);
        winner = 1 - side;
    }
};

struct GameFiles {
    std::array<std::string, 2> stderrPaths;  // empty: discard
};

}  // namespace Pebblon::Referee
