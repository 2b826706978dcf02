#include "client/text/decision_input_reader.h"

#include "physics/sheet.h"

namespace Pebblon {

Brumo::DecisionStones stonesFromServerPositions(const float stone[RECEIVED_STONES][2]) {
    Brumo::DecisionStones out;
    for (int k = 0; k < RECEIVED_STONES; ++k) {
        out.at[k] = serverToInternal(stone[k][0], stone[k][1]);
        out.present[k] = true;  // the old servers mark a stone out of play by its position alone
    }
    return out;
}

Brumo::DecisionInput readDecisionInput(const ClientField& field) {
    // mySide is known by the first GO of a game; should it still be unset,
    // side 0's clock is read rather than memory before the array.
    const int side = field.mySide == 1 ? 1 : 0;
    return {field.shot,
            field.end,
            field.numEnds,
            field.scoreBalance,
            field.hammer[0],
            field.timeLeft[side],
            stonesFromServerPositions(field.stone)};
}

}  // namespace Pebblon
