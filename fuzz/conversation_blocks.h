// How a fuzz input becomes the raw reads of one conversation.
//
// The input is a sequence of blocks separated by BLOCK_SEPARATOR; each block
// is delivered to the command loop as exactly one read. A block longer than
// one read is cut into consecutive full reads, the way a fast server's stream
// arrives. Empty blocks are dropped (a read never returns zero bytes while the
// input is open).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/text/command_loop.h"

namespace Pebblon::Fuzzing {

// Printable, so corpus files stay readable; never part of a real message.
inline constexpr std::string_view BLOCK_SEPARATOR = "\n~\n";

// More reads than any conversation in the corpus needs; bounded so every
// read fits in the input socket and every reply in the output pipe at once.
inline constexpr std::size_t MAX_READS = 64;

inline std::vector<std::string> splitIntoReads(std::string_view input) {
    std::vector<std::string> reads;
    std::size_t start = 0;
    while (start <= input.size() && reads.size() < MAX_READS) {
        std::size_t stop = input.find(BLOCK_SEPARATOR, start);
        if (stop == std::string_view::npos) stop = input.size();
        for (std::size_t at = start; at < stop && reads.size() < MAX_READS; at += INPUT_BLOCK_BYTES)
            reads.emplace_back(input.substr(at, std::min(INPUT_BLOCK_BYTES, stop - at)));
        start = stop + BLOCK_SEPARATOR.size();
    }
    return reads;
}

// The inverse, for writing corpus entries and regression cases.
inline std::string joinReads(const std::vector<std::string>& reads) {
    std::string input;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (i > 0) input += BLOCK_SEPARATOR;
        input += reads[i];
    }
    return input;
}

}  // namespace Pebblon::Fuzzing
