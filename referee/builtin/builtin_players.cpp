#include "referee/builtin/builtin_players.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

#include "referee/physics/aiming.h"
#include "referee/rules/rules.h"

namespace Pebblon::Referee {
namespace {

constexpr double BESIDE_TEE = 0.6;        // m, lateral offset of the draws beside the tee
constexpr double IN_FRONT_OF_TEE = 0.9;   // m, the short draw towards the thrower
constexpr double TIE_BREAK_WEIGHT = 0.1;  // below one point: never outweighs the score

std::vector<std::string> words(std::string_view message) {
    std::vector<std::string> out;
    std::istringstream in{std::string(message)};
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The draws do not depend on the position: aim them once for each physics.
std::vector<Shot> aimDraws(const ServerPhysics& physics) {
    const Point targets[] = {
        {TEE_X, TEE_Y}, {TEE_X - BESIDE_TEE, TEE_Y}, {TEE_X + BESIDE_TEE, TEE_Y}, {TEE_X, TEE_Y + IN_FRONT_OF_TEE}};
    std::vector<Shot> aimed;
    for (int spin = 0; spin < 2; ++spin)
        for (const Point& t : targets) aimed.push_back(drawTo(t, spin, physics));
    return aimed;
}

// Built-in seats of both teams may aim at once, each on its own thread.
const std::vector<Shot>& draws(PhysicsModel model) {
    static std::mutex guard;
    static std::map<PhysicsModel, std::vector<Shot>> aimed;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = aimed.find(model);
    if (it == aimed.end()) it = aimed.emplace(model, aimDraws(serverPhysics(model))).first;
    return it->second;
}

// The first of the draws: to the tee, curling towards +x.
const Shot& teeDraw(PhysicsModel physics) { return draws(physics).front(); }

}  // namespace

Termination BuiltinPlayer::start(const std::string&, std::string*) {
    stones_ = {};
    shotIndex_ = 0;
    readyAsked_ = goAsked_ = false;
    return Termination::Normal;
}

Termination BuiltinPlayer::send(std::string_view message) {
    while (!message.empty() && message.back() == '\0') message.remove_suffix(1);
    const std::vector<std::string> w = words(message);
    if (w.empty()) return Termination::Normal;
    const std::string command = upper(w[0]);
    if (command == "ISREADY") {
        readyAsked_ = true;
    } else if (command == "POSITION" && w.size() >= 33) {
        for (int k = 0; k < STONES_PER_END; ++k) {
            const Point p{std::atof(w[1 + 2 * k].c_str()), std::atof(w[2 + 2 * k].c_str())};
            // Out-of-play slots arrive as 0 0, which is off the sheet.
            stones_[k] = {p, !beyondBackOrSide(p)};
        }
    } else if (command == "SETSTATE" && w.size() >= 2) {
        shotIndex_ = std::atoi(w[1].c_str());
    } else if (command == "GO") {
        goAsked_ = true;
    }
    return Termination::Normal;
}

Reply BuiltinPlayer::await(ReplyKind kind, Clock::time_point) {
    Reply reply;
    if (kind == ReplyKind::ReadyOk && readyAsked_) {
        readyAsked_ = false;
        reply.raw = "READYOK";
    } else if (kind == ReplyKind::BestShot && goAsked_) {
        goAsked_ = false;
        reply.shot = chooseShot(stones_, shotIndex_);
        char text[96];
        std::snprintf(text, sizeof text, "BESTSHOT %f %f %d", reply.shot.vx, reply.shot.vy, reply.shot.spin);
        reply.raw = text;
        // Answer exactly what the text says, as an external player would be read.
        reply.shot = scanReply(reply.raw, kind).shot;
    } else {
        reply.failure = Termination::Illegal;
        reply.problem = "no question pending";
    }
    reply.completedAt = Clock::now();
    return reply;
}

std::optional<Shot> builtinShot(const std::string& playerArg, const GameProfile& profile, const EndStones& stones,
                                int shotIndex) {
    if (playerArg == "builtin:greedy") return GreedyPlayer::choose(profile, stones, shotIndex);
    if (playerArg == "builtin:draw") return teeDraw(profile.physics);
    return std::nullopt;
}

Shot DrawPlayer::chooseShot(const EndStones&, int) { return teeDraw(profile().physics); }

std::vector<Shot> GreedyPlayer::candidates(const EndStones& stones, int shotIndex, PhysicsModel physics) {
    std::vector<Shot> shots = draws(physics);
    // Takeout of the opponent's stone nearest the tee.
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int k = 1 - shotIndex % 2; k < shotIndex; k += 2)
        if (stones[k].inPlay && distanceToTee(stones[k].at) < best) {
            best = distanceToTee(stones[k].at);
            nearest = k;
        }
    if (nearest >= 0) {
        const Point target = stones[nearest].at;
        const ServerPhysics& world = serverPhysics(physics);
        const double speed = world.firmHitSpeed(target);
        for (int spin = 0; spin < 2; ++spin) shots.push_back(passThrough(target, speed, spin, world));
    }
    return shots;
}

double GreedyPlayer::value(const EndStones& stones, int shotIndex, PhysicsModel physics) {
    const int mine = shotIndex % 2;
    const int score = endScore(serverPhysics(physics), stones);
    double v = mine == 0 ? score : -score;
    int nearest = -1;
    double best = SCORING_RADIUS;
    for (int k = 0; k < STONES_PER_END; ++k)
        if (stones[k].inPlay && distanceToTee(stones[k].at) < best) {
            best = distanceToTee(stones[k].at);
            nearest = k;
        }
    if (nearest >= 0) {
        const double closeness = (SCORING_RADIUS - best) / SCORING_RADIUS;
        v += (nearest % 2 == mine ? 1.0 : -1.0) * TIE_BREAK_WEIGHT * closeness;
    }
    return v;
}

Shot GreedyPlayer::chooseShot(const EndStones& stones, int shotIndex) { return choose(profile(), stones, shotIndex); }

Shot GreedyPlayer::choose(const GameProfile& profile, const EndStones& stones, int shotIndex) {
    Shot chosen = teeDraw(profile.physics);
    double bestValue = -std::numeric_limits<double>::infinity();
    for (const Shot& shot : candidates(stones, shotIndex, profile.physics)) {
        const ShotOutcome outcome = playShot(profile, stones, shotIndex, shot);
        const double v = value(outcome.stones, shotIndex, profile.physics);
        if (v > bestValue) {
            bestValue = v;
            chosen = shot;
        }
    }
    return chosen;
}

}  // namespace Pebblon::Referee
