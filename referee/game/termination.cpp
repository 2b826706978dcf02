/*
 * Gives each reason its fixed word; a value outside the enumerators leaves the switch and becomes
 * "unknown".
 */
#include "referee/game/termination.h"

namespace Pebblon::Referee {

const char* terminationName(Termination reason) {
    switch (reason) {
        case Termination::Normal: return "normal";
        case Termination::Time: return "time";
        case Termination::Crash: return "crash";
        case Termination::Disconnect: return "disconnect";
        case Termination::Illegal: return "illegal";
        case Termination::Concede: return "concede";
    }
    return "unknown";
}

}  // namespace Pebblon::Referee
