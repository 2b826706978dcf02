/*
 * Writes one decision to the given stream; the plan and the search lines are printed
 * independently, so a report with neither adds no text but still flushes.
 */
#include "search/decision_log.h"

#include "strategy/killer_move.h"

namespace Pebblon::Brumo {

void writeDecisionLog(std::ostream& out, const DecisionReport& report) {
    if (report.endPlan) out << "plan: " << *report.endPlan << " " << endPlanName(*report.endPlan) << '\n';
    if (report.searched) {
        const int kind = report.searched->bestKind;
        out << "best_type:" << kind << " " << killerKindName(kind) << '\n';
        out << "MCP : " << report.searched->playouts << " playouts were done." << '\n';
    }
    out.flush();
}

}  // namespace Pebblon::Brumo
