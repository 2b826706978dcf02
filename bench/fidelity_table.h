// The fidelity table: per class of shot, the share where the same stones
// remain in play, the resting-point distances of the same stone, the share
// handed to the rigid-body finish and the model's time per shot.
#pragma once

#include <ostream>
#include <vector>

#include "bench/fidelity_compare.h"

namespace Pebblon::Fidelity {

class FidelityTable {
public:
    void add(const ShotComparison& shot);
    void print(std::ostream& out) const;

private:
    struct Row {
        int shots = 0;
        int sameStones = 0;
        int handedOver = 0;
        double modelSeconds = 0.0;
        std::vector<double> distances;
    };
    Row rows_[SHOT_CLASSES];
};

}  // namespace Pebblon::Fidelity
