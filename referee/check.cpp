/*
 * Writes one fixed line to `out` and returns 1.
 */
#include "referee/check.h"

namespace Pebblon::Referee {

int runCheck(const CheckSettings&, std::ostream& out) {
    out << "check: not written yet\n";
    return 1;
}

}  // namespace Pebblon::Referee
