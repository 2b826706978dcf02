/*
 * Answers lines of JSON, each holding a position and a move, with the position after that shot.
 * runSimulate hands each nonblank line to simulateLine, which checks the state, the move and the
 * options before it throws the stone and advances the state. No position is kept between lines, so
 * a caller must send back the state it was given, and a refused line yields an error object
 * without stopping the run.
 */
#include "referee/cli/simulate_command.h"

#include <string>

#include "referee/protocol/json/server_game_flow.h"
#include "referee/game/shot_thrower.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr int DEFAULT_MAX_END = 10;

struct LineResult {
    Json out;
    bool ok = true;
};

LineResult refused(std::string why) { return {Json{{"error", std::move(why)}}, false}; }

LineResult simulateLine(const SimulateSettings& settings, const std::string& line, uint64_t lineNumber) {
    const Json in = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    // value() throws on anything but an object, so this check has to come before the fields are
    // read.
    if (in.is_discarded() || !in.is_object()) return refused("not a JSON object");
    std::string problem;
    std::optional<ServerState> state = serverStateFromJson(in.value("state", Json()), &problem);
    if (!state) return refused(problem);
    if (state->result) return refused("the game in this state is over");
    const std::optional<ServerMove> move = serverMoveFromJson(in.value("move", Json()), &problem);
    if (!move) return refused(problem);
    if (move->concede) return refused("a concession moves no stone");

    GameSettings game;
    game.profile = settings.profile;
    game.serverNoise = settings.serverNoise;
    game.maxShotSpeed = settings.classicMaxSpeed;
    game.recordPaths = false;
    // Without max_end the length comes from the score list: eight entries give 8, an empty list
    // gives 10.
    int maxEnd = state->scores[0].empty() ? DEFAULT_MAX_END : static_cast<int>(state->scores[0].size());
    const Json setting = in.value("setting", Json::object());
    // contains() is false for a non-object, so a malformed setting would otherwise be ignored in
    // silence.
    if (!setting.is_object()) return refused("setting must be an object");
    if (setting.contains("max_end")) {
        if (!setting["max_end"].is_number_integer() || setting["max_end"].get<int64_t>() < 1 ||
            setting["max_end"].get<int64_t>() > SERVER_LAST_END)
            return refused("setting.max_end must be an integer from 1 to 255");
        maxEnd = setting["max_end"].get<int>();
    }
    if (setting.contains("five_rock_rule")) {
        if (!setting["five_rock_rule"].is_boolean()) return refused("setting.five_rock_rule must be true or false");
        game.profile.rules = setting["five_rock_rule"].get<bool>() ? RuleSet::FiveRock : RuleSet::FourRock;
    }
    const Json noise = in.value("noise", Json(true));
    if (!noise.is_boolean()) return refused("noise must be true or false");
    if (!noise.get<bool>()) {
        // Turning noise off zeroes the other two values but keeps maxSpeed as configured.
        game.serverNoise = {game.serverNoise.maxSpeed, 0.0, 0.0};
        game.noise = {0.0, 0.0};
    }

    ShotRecord shot;
    shot.end = state->end;
    shot.shot = state->shot;
    shot.side = teamOfSlot(state->shot, state->hammer);
    shot.asked = recordShotFromServer(move->shot);
    EndStones stones = state->stones;
    ShotThrower(game, mixSeed(settings.seed, lineNumber)).play(shot, throwingTurn(state->shot), stones);
    advanceServerState(*state, stones, game.profile.physics, maxEnd);
    return {Json{{"state", serverStateJson(*state)},
                 {"free_guard_zone_foul", shot.guardZoneFoul},
                 {"actual_move", serverMoveJson({false, serverShotFromRecord(shot.thrown)})}}};
}

}  // namespace

int runSimulate(const SimulateSettings& settings, std::istream& in, std::ostream& out) {
    bool allOk = true;
    std::string line;
    // Blank lines are skipped but still counted, so removing one changes the noise seed of every
    // line after it.
    for (uint64_t number = 0; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const LineResult result = simulateLine(settings, line, number);
        allOk = allOk && result.ok;
        // Invalid UTF-8 is replaced instead of making dump() throw, and endl flushes, so a caller
        // can wait for each answer before sending its next line.
        out << result.out.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    }
    return allOk ? 0 : 1;
}

}  // namespace Pebblon::Referee
