#include "bench/fidelity_model.h"

#include <chrono>
#include <memory>

#include "client/text/decision_input_reader.h"
#include "physics/classic/classic_ice.h"
#include "physics/classic/collision.h"
#include "physics/fcv1/fcv1_frame.h"
#include "physics/fcv1/fcv1_model.h"
#include "physics/classic/sim_tables.h"
#include "physics/board/think_board.h"
#include "referee/physics/server_frame.h"
#include "search/player_board.h"

namespace Pebblon::Fidelity {

using Referee::Point;
using Referee::STONES_PER_END;

namespace {

// The stones as the player places them from the old servers' POSITION message.
void placeClassicStones(const RecordedShot& shot, Brumo::ThinkBoard* b) {
    float received[STONES_PER_END][2] = {};
    for (int k = 0; k < STONES_PER_END; ++k)
        if (shot.before[k].inPlay) {
            received[k][0] = static_cast<float>(shot.before[k].at.x);
            received[k][1] = static_cast<float>(shot.before[k].at.y);
        }
    Brumo::placeReceivedStones(stonesFromServerPositions(received), b);
}

// The stones as the player places them from the newer servers' state: each
// through the one conversion from their frame to the model's.
void placeFcv1Stones(const RecordedShot& shot, Brumo::ThinkBoard* b) {
    int placed = 0;
    for (int k = 0; k < STONES_PER_END; ++k)
        if (shot.before[k].inPlay) {
            const Point server = Referee::serverFromRecord(shot.before[k].at);
            const fPosXY<double> p = fcv1ToModel(server.x, server.y);
            b->pushStone(k % COLOURS, p.x, p.y);
            ++placed;
        }
    if (placed > 0) b->deriveFromStones();
}

fMoveXY<double> modelShot(const Referee::Shot& thrown, Referee::PhysicsModel physics) {
    if (physics == Referee::PhysicsModel::Classic) return {thrown.vx, -thrown.vy, thrown.spin};
    const Referee::ServerShot s = Referee::serverShotFromRecord(thrown);
    return fcv1ShotToModel(s.vx, s.vy, s.ccw);
}

ColourStones recordStones(const Brumo::ThinkBoard& b, Referee::PhysicsModel physics) {
    ColourStones out;
    for (int c = 0; c < COLOURS; ++c)
        for (int i = 0; i < b.count[c]; ++i) {
            const double x = b.stones[c][i].x, y = b.stones[c][i].y;
            if (physics == Referee::PhysicsModel::Classic) {
                out[c].push_back({x + SERVER_TEE_X, SERVER_TEE_Y - y});
                continue;
            }
            if (y <= FCV1_HOG_LIMIT_Y) continue;  // short of the hog line
            const fPosXY<double> server = modelToFcv1(x, y);
            out[c].push_back(Referee::recordFromServer({server.x, server.y}));
        }
    return out;
}

// The fcv1 model's tables, built on first use and shared by every shot.
const Fcv1Model& fcv1Model() {
    static const Fcv1Model model;
    return model;
}

// The classic ice on its tables, likewise.
const ClassicIce& classicIce() {
    static const std::unique_ptr<FastSimulator::ClassicTables> tables = FastSimulator::buildClassicTables();
    static const ClassicIce ice(*tables);
    return ice;
}

// The ice the player's model of the given kind plays.
const Ice& iceOf(MotionModel model) {
    switch (model) {
        case MotionModel::Fcv1: return fcv1Model();
        case MotionModel::Classic: break;
    }
    return classicIce();
}

}  // namespace

ModelThrow throwInModel(const RecordedShot& shot, Referee::PhysicsModel physics, MotionModel model,
                        FastSimulator::ContactRule rule) {
    Brumo::ThinkBoard board;
    board.ice = &iceOf(model);
    board.clear();
    board.shotsLeft = STONES_PER_END - 1 - shot.slot;
    if (physics == Referee::PhysicsModel::Classic) placeClassicStones(shot, &board);
    else placeFcv1Stones(shot, &board);
    // Both sides simulate the bare physics: no guard is protected.
    for (int c = 0; c < COLOURS; ++c)
        for (int i = 0; i < board.count[c]; ++i) board.flags[c][i] &= ~Brumo::FLAG_PROTECTED;

    ModelThrow r;
    FastSimulator::ShotState state;
    state.contactRule = rule;
    const auto start = std::chrono::steady_clock::now();
    board.makeMoveExact(modelShot(shot.thrown, physics), state);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.handedOver = state.diagnostics.rigidBodyHandOvers != 0;
    r.stones = recordStones(board, physics);
    return r;
}

}  // namespace Pebblon::Fidelity
