/*
 * Formats the record's counts as three lines, one for each side index and one for the sums, and
 * hands them to the stream as one string.
 */
#include "client/text/match_summary.h"

#include <sstream>

namespace Pebblon {

namespace {

void writeLine(std::ostream& out, const char* label, long wins, long losses, long drawsWithHammer, long drawsWithout) {
    out << label << "w : " << wins << " l : " << losses << " dw : " << drawsWithHammer << " dl : " << drawsWithout
        << '\n';
}

}  // namespace

void writeMatchSummary(std::ostream& stream, const ClientField& f) {
    // Composed first so an unbuffered stream receives it in one write.
    std::ostringstream out;
    // The second index of draws is the hammer flag, so [0][1] is printed under "dw" and [0][0]
    // under "dl".
    writeLine(out, "b game ", f.wins[0], f.losses[0], f.draws[0][1], f.draws[0][0]);
    writeLine(out, "w game ", f.wins[1], f.losses[1], f.draws[1][1], f.draws[1][0]);
    writeLine(out, "all    ", long{f.wins[0]} + f.wins[1], long{f.losses[0]} + f.losses[1],
              long{f.draws[0][1]} + f.draws[1][1], long{f.draws[0][0]} + f.draws[1][0]);
    stream << out.str();
    stream.flush();
}

}  // namespace Pebblon
