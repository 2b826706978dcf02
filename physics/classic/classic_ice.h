// The old servers' ice as a board plays it: constant deceleration and curl,
// answered from the classic tables (physics/classic/sim_tables.h); shots in
// m/s, released RELEASE_DISTANCE from the tee, the sheet's limits and the
// house of physics/sheet.h. The tables belong to whoever owns the game's
// context and must outlive this ice.
#pragma once

#include "physics/classic/sim_tables.h"
#include "physics/ice.h"

namespace Pebblon {

class ClassicIce final : public Ice {
public:
    explicit ClassicIce(const FastSimulator::ClassicTables& tables);

    const FastSimulator::ClassicTables& tables() const { return *tables_; }

    int throwShot(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                  FastSimulator::ShotState& state) const override;
    int makeMoveExact(Brumo::ThinkBoard& board, const fMoveXY<double>& shot,
                      FastSimulator::ShotState& state) const override;
    fMoveXY<double> withNoise(const fMoveXY<double>& shot, const FastSimulator::NoiseDraw& draw) const override;
    ShotAim drawTo(const fPosXY<double>& target, int spin) const override;
    ShotAim passThrough(const fPosXY<double>& p, double speed, int spin) const override;
    ShotAim passThroughWithExtra(const fPosXY<double>& p, double extra, int spin) const override;
    bool inPlayAtRest(double x, double y) const override;

private:
    const FastSimulator::ClassicTables* tables_;
};

}  // namespace Pebblon
