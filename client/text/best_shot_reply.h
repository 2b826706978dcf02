// The text of the reply to "GO", from the packed shot the move decision chose.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pebblon {

// Formats "BESTSHOT %f %f %d" for a packed MoveXY word into `out` (bounded by
// `capacity`, always NUL-terminated when capacity > 0). Returns the number of
// characters written, excluding the NUL.
std::size_t formatBestShot(uint64_t moveWord, char* out, std::size_t capacity);

}  // namespace Pebblon
