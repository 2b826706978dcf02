// `simulate --physics fcv1` against 1,500 shots thrown without noise on the
// servers' own physics library: positions in and around the house and in the
// guard zone, draws and hits of both turns, every end parity and either
// hammer. Each line of the file holds the state, the move and what the
// library made of them (the stones at rest, the next shot, the foul flag).
// Prints what it measured and holds the runner to the agreement it promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "referee/cli/simulate_command.h"

namespace Pebblon::Referee {
namespace {

using Json = nlohmann::json;

constexpr double CENTIMETRE = 0.01;  // m
constexpr double MILLIMETRE = 0.001;
constexpr double MIN_SHARE_WITHIN_CENTIMETRE = 0.995;
constexpr double MIN_SHARE_WITHIN_MILLIMETRE = 0.95;
constexpr size_t REFERENCE_SHOTS = 1500;

struct Agreement {
    size_t shots = 0;
    size_t sameStones = 0;  // same stones in play, same next shot, same foul flag
    size_t withinCentimetre = 0;
    size_t withinMillimetre = 0;
    double largestMiss = 0.0;             // m, among shots with the same stones
    std::vector<size_t> differentStones;  // line numbers from 1
};

// The largest distance between a stone of `ours` and the same team's stone of
// the same index in `theirs`; negative when a stone is in play in one only.
double largestMiss(const Json& ours, const Json& theirs) {
    double worst = 0.0;
    for (const char* team : {"team0", "team1"}) {
        const Json& a = ours.at(team);
        const Json& b = theirs.at(team);
        if (a.size() != b.size()) return -1.0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].is_null() != b[i].is_null()) return -1.0;
            if (a[i].is_null()) continue;
            const Json& p = a[i].at("position");
            const Json& q = b[i].at("position");
            worst = std::max(worst, std::hypot(p.at("x").get<double>() - q.at("x").get<double>(),
                                               p.at("y").get<double>() - q.at("y").get<double>()));
        }
    }
    return worst;
}

Agreement measure(const std::vector<Json>& reference) {
    std::stringstream in, out;
    for (const Json& r : reference)
        in << Json{{"state", r.at("state")}, {"move", r.at("move")}, {"noise", false}}.dump() << "\n";
    SimulateSettings settings;
    settings.profile = {PhysicsModel::Fcv1, RuleSet::FiveRock};
    EXPECT_EQ(runSimulate(settings, in, out), 0);
    Agreement a;
    std::string line;
    for (const Json& r : reference) {
        if (!std::getline(out, line)) break;
        ++a.shots;
        const Json ours = Json::parse(line);
        const Json& theirs = r.at("result");
        const double miss =
            ours.contains("state") ? largestMiss(ours["state"].at("stones"), theirs.at("stones")) : -1.0;
        const bool same = miss >= 0.0 && ours["state"].at("shot") == theirs.at("shot") &&
                          ours.at("free_guard_zone_foul") == theirs.at("free_guard_zone_foul");
        if (!same) {
            a.differentStones.push_back(a.shots);
            continue;
        }
        ++a.sameStones;
        a.withinCentimetre += miss <= CENTIMETRE;
        a.withinMillimetre += miss <= MILLIMETRE;
        a.largestMiss = std::max(a.largestMiss, miss);
    }
    return a;
}

TEST(Fcv1Reference, SimulateAgreesWithTheServersLibrary) {
    std::ifstream file(FCV1_REFERENCE_FILE);
    ASSERT_TRUE(file) << FCV1_REFERENCE_FILE;
    std::vector<Json> reference;
    for (std::string line; std::getline(file, line);) reference.push_back(Json::parse(line));
    ASSERT_EQ(reference.size(), REFERENCE_SHOTS);

    const Agreement a = measure(reference);
    const double n = static_cast<double>(a.shots);
    std::printf(
        "fcv1 reference: %zu shots; same stones in play %zu (%.2f %%); within 1 cm %zu (%.2f %%); "
        "within 1 mm %zu (%.2f %%); largest miss with the same stones %.6f m\n",
        a.shots, a.sameStones, 100.0 * a.sameStones / n, a.withinCentimetre, 100.0 * a.withinCentimetre / n,
        a.withinMillimetre, 100.0 * a.withinMillimetre / n, a.largestMiss);
    ASSERT_EQ(a.shots, REFERENCE_SHOTS);
    EXPECT_TRUE(a.differentStones.empty()) << "first line with other stones in play: " << a.differentStones.front();
    EXPECT_GE(a.withinCentimetre, MIN_SHARE_WITHIN_CENTIMETRE * n);
    EXPECT_GE(a.withinMillimetre, MIN_SHARE_WITHIN_MILLIMETRE * n);
}

}  // namespace
}  // namespace Pebblon::Referee
