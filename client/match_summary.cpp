/*
 * Prints the wins, losses and draws of a ClientField as three labelled lines, one for each side
 * index and one for both together, then flushes the stream.
 */
#include "client/match_summary.h"

namespace Pebblon {

namespace {

void writeLine(std::ostream& out, const char* label, long wins, long losses, long drawsWithHammer,
               long drawsWithout) {
    out << label << "w : " << wins << " l : " << losses << " dw : " << drawsWithHammer
        << " dl : " << drawsWithout << '\n';
}

}  // namespace

void writeMatchSummary(std::ostream& out, const ClientField& f) {
    writeLine(out, "b game ", f.wins[0], f.losses[0], f.draws[0][1], f.draws[0][0]);
    writeLine(out, "w game ", f.wins[1], f.losses[1], f.draws[1][1], f.draws[1][0]);
    // The first operand is widened so that the sum is computed in long instead of int.
    writeLine(out, "all    ", long{f.wins[0]} + f.wins[1], long{f.losses[0]} + f.losses[1],
              long{f.draws[0][1]} + f.draws[1][1], long{f.draws[0][0]} + f.draws[1][0]);
    out.flush();
}

}  // namespace Pebblon
