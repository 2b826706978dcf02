// Named shots thrown exactly (no execution noise) on real positions: does the
// shot a candidate code names do what its name says? Positions with nothing
// but the target must always work; on crowded positions the predicates only
// guess, and the counts are printed for inspection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board_builder.h"
#include "simulator_tables.h"
#include "strategy/killer.h"

namespace Pebblon {
namespace {

using TestBoards::makeBoardForMover;
using TestBoards::Position;
using TestBoards::Stone;
using Board = Brumo::ThinkBoard;

constexpr double HOUSE = 1.975000038743019;
constexpr double GUARD_ZONE_Y = -0.14499999582767487;
constexpr double DIAMETER = 0.28999999165534973;
constexpr double TOUCHING_GAP = 0.10;        // m between edges that still counts as frozen
constexpr double UNMOVED = 0.10;             // m a frozen-to or guarded stone may be nudged
constexpr double HIDDEN_LATERAL = DIAMETER;  // m: behind a guard means within a stone width
constexpr double AIM_ACCURACY = 0.30;        // m for a stone guard to count as placed

enum class Category { Freeze, Hit, Guard, StoneGuard, ComeAround, None };

const char* nameOf(Category c) {
    switch (c) {
        case Category::Freeze: return "freeze";
        case Category::Hit: return "hit";
        case Category::Guard: return "guard";
        case Category::StoneGuard: return "stone guard";
        case Category::ComeAround: return "come-around";
        default: return "other";
    }
}

Category categoryOf(int kind) {
    switch (kind) {
        case Kind::Center_Freeze_L:
        case Kind::Center_Freeze_R:
        case Kind::Corner_Freeze_L:
        case Kind::Corner_Freeze_R:
        case Kind::Center_Freeze_OPS_L:
        case Kind::Center_Freeze_OPS_R:
        case Kind::Corner_Freeze_OPS_L:
        case Kind::Corner_Freeze_OPS_R: return Category::Freeze;
        case Kind::HITMIDDLE_OPS1_R:
        case Kind::HITMIDDLE_OPS1_L:
        case Kind::HITMIDDLE_OPS2_R:
        case Kind::HITMIDDLE_OPS2_L:
        case Kind::Hit_And_Stay_L:
        case Kind::Hit_And_Stay_R:
        case Kind::Hit_And_Stay_COL_L:
        case Kind::Hit_And_Stay_COL_R: return Category::Hit;
        case Kind::GUARD_CENTER:
        case Kind::GUARD_RIGHT:
        case Kind::GUARD_LEFT:
        case Kind::Center_Guard:
        case Kind::Center_Tight_Guard:
        case Kind::Center_High_Guard:
        case Kind::Right_Guard:
        case Kind::Right_Tight_Guard:
        case Kind::Right_High_Guard:
        case Kind::Left_Guard:
        case Kind::Left_Tight_Guard:
        case Kind::Left_High_Guard: return Category::Guard;
        case Kind::Shot_Guard_L:
        case Kind::Shot_Guard_R:
        case Kind::Shot_Tight_Guard_L:
        case Kind::Shot_Tight_Guard_R:
        case Kind::Stone_Guard_L:
        case Kind::Stone_Guard_R: return Category::StoneGuard;
        case Kind::Come_Around_L:
        case Kind::Come_Around_R:
        case Kind::Come_Around_OPS_L:
        case Kind::Come_Around_OPS_R: return Category::ComeAround;
        default: return Category::None;
    }
}

bool ownTarget(int kind) {
    switch (kind) {
        case Kind::Center_Freeze_L:
        case Kind::Center_Freeze_R:
        case Kind::Corner_Freeze_L:
        case Kind::Corner_Freeze_R:
        case Kind::Hit_And_Stay_COL_L:
        case Kind::Hit_And_Stay_COL_R:
        case Kind::Come_Around_L:
        case Kind::Come_Around_R:
        case Kind::Shot_Guard_L:
        case Kind::Shot_Guard_R:
        case Kind::Shot_Tight_Guard_L:
        case Kind::Shot_Tight_Guard_R:
        case Kind::Stone_Guard_L:
        case Kind::Stone_Guard_R: return true;
        default: return false;
    }
}

// The slot of the stone the kind is about (the middle hits name theirs).
int targetSlotOf(const KillerMove& m) {
    switch (m.kind()) {
        case Kind::HITMIDDLE_OPS1_R:
        case Kind::HITMIDDLE_OPS1_L: return 0;
        case Kind::HITMIDDLE_OPS2_R:
        case Kind::HITMIDDLE_OPS2_L: return 1;
        default: return m.stoneSlot();
    }
}

double distance(const fPosXY<double>& a, const fPosXY<double>& b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<fPosXY<double>> stonesOf(const Board& b, int colour) {
    std::vector<fPosXY<double>> s;
    for (int i = 0; i < b.count[colour]; ++i) s.push_back({b.stones[colour][i].x, b.stones[colour][i].y});
    return s;
}

// The thrown stone after the shot: the mover's stone left over when the
// mover's earlier stones are matched to their nearest positions after the
// shot. None when the mover did not gain a stone.
std::optional<fPosXY<double>> thrownStone(const Board& before, const Board& after, int mover) {
    std::vector<fPosXY<double>> earlier = stonesOf(before, mover);
    std::vector<fPosXY<double>> now = stonesOf(after, mover);
    if (now.size() != earlier.size() + 1) return std::nullopt;
    std::vector<bool> taken(now.size(), false);
    for (size_t k = 0; k < earlier.size(); ++k) {
        // Globally closest unmatched pair first.
        double best = 1e9;
        size_t bi = 0, bj = 0;
        for (size_t i = 0; i < earlier.size(); ++i) {
            if (earlier[i].x > 1e8) continue;
            for (size_t j = 0; j < now.size(); ++j) {
                if (taken[j]) continue;
                const double d = distance(earlier[i], now[j]);
                if (d < best) best = d, bi = i, bj = j;
            }
        }
        taken[bj] = true;
        earlier[bi].x = 1e9;
    }
    for (size_t j = 0; j < now.size(); ++j)
        if (!taken[j]) return now[j];
    return std::nullopt;
}

// Where the stone that stood at p (colour c) is after the shot, if on the sheet.
std::optional<fPosXY<double>> nearestOf(const Board& after, int colour, const fPosXY<double>& p, double within) {
    std::optional<fPosXY<double>> best;
    for (const fPosXY<double>& s : stonesOf(after, colour))
        if (distance(s, p) <= within && (!best || distance(s, p) < distance(*best, p))) best = s;
    return best;
}

struct Verdict {
    Category category;
    bool success;
    // With nothing else in the way this must work. A come-around is thrown
    // to the point straight behind its guard; the last 4 m of a draw bend
    // about 0.27 m, less than a stone's width, so only from 4.5 m deep, and
    // only behind a guard on the centre line (where neither curl starts out
    // on the guard's side), is the path certain to clear the guard.
    bool mustHold = true;
};

Verdict judge(const Board& before, int32_t code) {
    const KillerMove m{code};
    const Category category = categoryOf(m.kind());
    if (category == Category::None) return {category, false, false};
    const int mover = 1 - before.shotsLeft % 2;
    const int targetColour = ownTarget(m.kind()) ? mover : 1 - mover;
    const fPosXYRT<double>& t = before.stones[targetColour][targetSlotOf(m)];
    const fPosXY<double> target{t.x, t.y};

    fMoveXY<double> shot{0.0, 0.0, 0};
    genKiller(before, m, &shot);
    Board after = before;
    after.makeMoveExact(shot);
    const std::optional<fPosXY<double>> thrown = thrownStone(before, after, mover);

    switch (category) {
        case Category::Freeze: {
            const std::optional<fPosXY<double>> moved = nearestOf(after, targetColour, target, UNMOVED);
            if (!thrown || !moved) return {category, false};
            const double gap = distance(*thrown, *moved) - DIAMETER;
            return {category, gap < TOUCHING_GAP && thrown->y < moved->y};
        }
        case Category::Hit:
            return {category, after.count[targetColour] < before.count[targetColour] &&
                                  !nearestOf(after, targetColour, target, 0.05)};
        case Category::Guard:
            return {category, thrown && std::hypot(thrown->x, thrown->y) >= HOUSE && thrown->y < GUARD_ZONE_Y};
        case Category::StoneGuard: {
            double ahead = 0;
            if (m.kind() == Kind::Stone_Guard_L || m.kind() == Kind::Stone_Guard_R)
                ahead = double(static_cast<float>(m.offsetTenths()) * 0.1f);
            else if (m.kind() == Kind::Shot_Guard_L || m.kind() == Kind::Shot_Guard_R) ahead = 4.0;
            else ahead = 2.5;
            return {category, thrown && distance(*thrown, {target.x, target.y - ahead}) < AIM_ACCURACY};
        }
        case Category::ComeAround: {
            const bool guardStays = nearestOf(after, targetColour, target, UNMOVED).has_value();
            const bool certain = m.offsetTenths() >= 45 && std::fabs(target.x) < 0.05;
            return {category,
                    thrown && guardStays && thrown->y > target.y + DIAMETER &&
                        std::fabs(thrown->x - target.x) < HIDDEN_LATERAL,
                    certain};
        }
        default: return {category, false, false};
    }
}

// Every code some plan (or the late list) proposes for the side to move.
std::vector<int32_t> proposedCodes(const Position& pos, const std::vector<Stone>& own, const std::vector<Stone>& opp) {
    std::set<int32_t> codes;
    for (int plan = Plan::FORCE_1_AGG; plan <= Plan::PREVENT_STEAL; ++plan) {
        Position p = pos;
        p.endPlan = plan;
        const Board b = makeBoardForMover(p, own, opp);
        Brumo::KillerChild out[NODE_CANDIDATE_CAPACITY];
        const int n = pushKiller(out, b);
        for (int i = 0; i < n; ++i) codes.insert(out[i].code);
    }
    return {codes.begin(), codes.end()};
}

struct Scene {
    const char* what;
    int shotsLeft;
    std::vector<Stone> own, opp;
};

struct Tally {
    int proposed = 0;
    int worked = 0;
};

struct Failure {
    std::string what;
    bool mustHold;
};

std::map<Category, Tally> tallyScenes(const std::vector<Scene>& scenes, std::vector<Failure>* failures) {
    std::map<Category, Tally> tally;
    for (const Scene& s : scenes) {
        Position pos;
        pos.shotsLeft = s.shotsLeft;
        const Board b = makeBoardForMover(pos, s.own, s.opp);
        for (int32_t code : proposedCodes(pos, s.own, s.opp)) {
            const Verdict v = judge(b, code);
            if (v.category == Category::None) continue;
            ++tally[v.category].proposed;
            if (v.success) ++tally[v.category].worked;
            else
                failures->push_back({std::string(s.what) + ": " + std::string(KillerStr[KillerMove{code}.kind()]) +
                                         " slot " + std::to_string(KillerMove{code}.stoneSlot()) + " depth/offset " +
                                         std::to_string(KillerMove{code}.offsetTenths()),
                                     v.mustHold});
        }
    }
    return tally;
}

void print(const char* title, const std::map<Category, Tally>& tally, const std::vector<Failure>& failures,
           bool asserted) {
    std::printf("%s\n", title);
    for (const auto& [category, t] : tally)
        std::printf("  %-12s %3d of %3d did what the name says\n", nameOf(category), t.worked, t.proposed);
    for (const Failure& f : failures)
        std::printf("    failed%s: %s\n", asserted && f.mustHold ? " (must hold)" : "", f.what.c_str());
}

using NamedShotsThrownExactly = WithSimulatorTables;

// Nothing on the sheet but the stone the shot is about (or nothing at all):
// every freeze, hit and guard must do what its name says, and so must the
// come-arounds whose path is certain to clear the guard.
TEST_F(NamedShotsThrownExactly, DoWhatTheySayWhenNothingIsInTheWay) {
    const std::vector<Scene> scenes = {
        {"empty sheet, first stone", 15, {}, {}},
        {"empty sheet, second half", 6, {}, {}},
        {"opponent stone on the tee", 10, {}, {{0.0, 0.0}}},
        {"opponent stone behind the tee", 10, {}, {{0.5, 0.6}}},
        {"opponent stone in front of the tee", 10, {}, {{-0.7, -0.4}}},
        {"opponent stone at the back of the house", 9, {}, {{-1.1, 1.3}}},
        {"opponent stone, second half", 5, {}, {{0.3, 0.4}}},
        {"opponent stone wide, second half", 2, {}, {{-1.2, 0.8}}},
        {"own stone in the house", 12, {{0.2, 0.3}}, {}},
        {"own long guard", 12, {{0.0, -6.2}}, {}},
        {"own guard off centre", 11, {{0.5, -5.0}}, {}},
        {"opponent guard", 12, {}, {{-0.3, -4.5}}},
    };
    std::vector<Failure> failures;
    const std::map<Category, Tally> tally = tallyScenes(scenes, &failures);
    print("Named shots with nothing in the way:", tally, failures, true);
    for (Category c : {Category::Freeze, Category::Hit, Category::Guard, Category::StoneGuard, Category::ComeAround})
        EXPECT_GT(tally.count(c) ? tally.at(c).proposed : 0, 0) << nameOf(c) << " never proposed";
    for (const Failure& f : failures) EXPECT_FALSE(f.mustHold) << f.what;
}

// Positions of real ends. The predicates only estimate which paths are
// open, so some named shots fail here; the counts are reported, and the
// test only asks that most of them work.
TEST_F(NamedShotsThrownExactly, MostlyDoWhatTheySayOnRealPositions) {
    const std::vector<Scene> scenes = {
        {"centre guards and house stones",
         10,
         {{0.1, -0.3}, {-0.8, -3.5}, {0.2, -6.4}},
         {{0.4, 0.6}, {-0.3, 1.2}, {0.0, -4.4}, {0.35, 1.85}}},
        {"open house, side guards",
         8,
         {{-0.5, 0.2}, {0.6, -3.2}, {1.3, 1.0}},
         {{0.1, -0.1}, {0.05, -5.0}, {-0.9, 0.9}, {0.3, 1.5}}},
        {"early end, guard and house stone", 12, {{0.0, -5.2}}, {{0.2, 0.3}, {-1.0, -3.0}}},
        {"without hammer, guard in front of own",
         9,
         {{0.4, -0.9}, {0.0, -6.6}},
         {{-0.2, 0.5}, {0.8, -2.8}, {0.0, 1.3}}},
        {"first-stone centre guard", 14, {}, {{0.05, -4.7}}},
        {"busy house",
         11,
         {{0.3, 0.1}, {-0.4, -4.0}, {0.9, 1.4}},
         {{0.0, -0.6}, {1.1, -3.3}, {-0.5, 1.0}, {-0.2, -5.5}}},
        {"second half, two counters", 5, {{0.0, -4.0}, {0.7, 0.9}}, {{0.2, 0.3}, {-0.6, 1.0}, {0.4, -3.0}}},
        {"last stones, one counter", 2, {{0.5, 0.5}, {-0.3, -3.5}}, {{0.0, 0.0}, {1.0, -2.5}}},
    };
    std::vector<Failure> failures;
    const std::map<Category, Tally> tally = tallyScenes(scenes, &failures);
    print("Named shots on real positions:", tally, failures, false);
    int proposed = 0, worked = 0;
    for (const auto& [category, t] : tally) proposed += t.proposed, worked += t.worked;
    EXPECT_GT(proposed, 40);
    EXPECT_GE(worked * 10, proposed * 6) << worked << " of " << proposed;
}

}  // namespace
}  // namespace Pebblon
