// The ice of the newer servers' game (`fcv1`) as a board plays it: the path
// tables of its ice and the execution noise the server applies. Shots are in
// the model's units (FCV1_SHOT_SCALE times m/s, physics/fcv1/fcv1_frame.h),
// released FCV1_RELEASE_DISTANCE from the tee; a stone resting short of the
// hog line is out of play, and the house is the game's (FCV1_HOUSE_RADIUS).
// One object, built once at start-up by whoever owns the game's context,
// then read by every search thread; nothing here is process-wide.
#pragma once

#include "physics/fcv1/fcv1_noise.h"
#include "physics/fcv1/fcv1_tables.h"
#include "physics/ice.h"
#include "physics/removal_limits.h"

namespace Pebblon {

class Fcv1Model final : public Ice {
public:
    Fcv1Model();

    Fcv1Tables tables;
    // Set from the server's settings before the search starts; read-only afterwards.
    Fcv1NoiseSettings noise;
    // Where stones leave play: the server's, from the game's rules; set with
    // the noise and read-only afterwards.
    RemovalLimits removal = JSON_SERVER_REMOVAL;

    int throwShot(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                  FastSimulator::ShotState& state) const override;
    int makeMoveExact(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                      FastSimulator::ShotState& state) const override;
    fMoveXY<double> withNoise(const fMoveXY<double>& shot, const FastSimulator::NoiseDraw& draw) const override;
    ShotAim drawTo(const fPosXY<double>& target, int spin) const override;
    ShotAim passThrough(const fPosXY<double>& p, double speed, int spin) const override;
    ShotAim passThroughWithExtra(const fPosXY<double>& p, double extra, int spin) const override;
    bool inPlayAtRest(double x, double y) const override;
};

}  // namespace Pebblon
