// The one-ply Monte Carlo baseline: its candidates span the game's whole
// speed range, and its choice deals with the position on either physics.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "referee/builtin/monte_carlo_player.h"
#include "referee/match/match.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

const GameProfile PROFILES[] = {{PhysicsModel::Classic, RuleSet::FourRock}, {PhysicsModel::Fcv1, RuleSet::FiveRock}};

double speedOf(const Shot& s) { return std::hypot(s.vx, s.vy); }

// The opponent's stone on the tee and one of the thrower's own short of it:
// the last stone must remove or outdraw the tee stone to score.
EndStones teeStoneGuarded() {
    EndStones s{};
    s[12] = {{TEE_X, TEE_Y}, true};
    s[13] = {{TEE_X + 0.9, TEE_Y + 0.5}, true};
    return s;
}

TEST(RefereeMonteCarlo, CandidatesReachTheTopSpeedOfEachPhysics) {
    for (const GameProfile& profile : PROFILES) {
        const MonteCarloSettings settings;
        const double top = monteCarloTopSpeed(profile, settings);
        const std::vector<Shot> shots = monteCarloCandidates(profile, teeStoneGuarded(), top);
        double fastest = 0.0;
        for (const Shot& s : shots) fastest = std::max(fastest, speedOf(s));
        EXPECT_NEAR(fastest, top, 1e-9 * top);
        // Draws and guards for both turns, and hits on each of the two stones.
        EXPECT_GT(shots.size(), 100u);
    }
}

TEST(RefereeMonteCarlo, TheLastStoneScoresAgainstAStoneOnTheTee) {
    for (const GameProfile& profile : PROFILES) {
        MonteCarloSettings settings;
        settings.noisyThrows = 4;
        settings.budgetMs = 600000;  // the counts end the search, not the clock
        const EndStones stones = teeStoneGuarded();
        const MonteCarloChoice choice = chooseMonteCarlo(profile, stones, 15, EndContext{}, settings);
        EXPECT_GT(choice.candidates, 100);
        EXPECT_EQ(choice.throws, choice.candidates + settings.finalists * choice.noisyRounds);
        EXPECT_GT(choice.noisyRounds, 0);
        // Without noise the chosen shot leaves the thrower (the hammer, odd slots) scoring.
        const ShotOutcome out = playShot(profile, stones, 15, choice.shot, nullptr, EndContext{});
        EXPECT_LT(endScore(serverPhysics(profile.physics), out.stones), 0);
        EXPECT_GT(choice.meanValue, 0.0);
    }
}

TEST(RefereeMonteCarlo, AnExhaustedBudgetStillAnswersWithACandidate) {
    MonteCarloSettings settings;
    settings.budgetMs = 0;
    const GameProfile& profile = PROFILES[1];
    const MonteCarloChoice choice = chooseMonteCarlo(profile, teeStoneGuarded(), 15, EndContext{}, settings);
    EXPECT_EQ(choice.candidates, 1);
    EXPECT_EQ(choice.throws, 1);
    EXPECT_GT(speedOf(choice.shot), 0.0);
}

// Seated by any protocol, it plays a whole game on the clock it is told
// (a clock of 4 s for 8 stones: it must budget, its untimed default is 2 s).
TEST(RefereeMonteCarlo, PlaysWholeGamesOnEitherProtocolWithinItsClock) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("referee-mc-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::pair<Protocol, const char*> protocols[] = {
        {Protocol::Text, "text"}, {Protocol::Json, "json"}, {Protocol::Http, "http"}};
    for (const auto& [protocol, name] : protocols) {
        MatchSettings s;
        s.specA = "builtin:mc";
        s.specB = "builtin:greedy";
        s.games = 1;
        s.seed = 34;
        s.outDir = (dir / name).string();
        s.game.ends = 1;
        s.game.extraEndsCap = 0;
        s.game.protocol = protocol;
        s.game.profile = protocol == Protocol::Text ? PROFILES[0] : PROFILES[1];
        if (protocol == Protocol::Http) s.game.profile.rules = RuleSet::Fgz;
        s.game.thinkingTimeMs = 4000;
        std::ostringstream out;
        ASSERT_EQ(runMatch(s, out), EXIT_MATCH_FINISHED) << out.str();
        std::ifstream in(fs::path(s.outDir) / "games.jsonl");
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        const nlohmann::json game = nlohmann::json::parse(line);
        EXPECT_EQ(game.at("termination").at("reason"), "normal") << out.str();
        EXPECT_EQ(game.at("shots").size(), static_cast<size_t>(STONES_PER_END));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace Pebblon::Referee
