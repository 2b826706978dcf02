// Word extraction from one server message.
#pragma once

#include <cstddef>

namespace Pebblon {

// Capacity of the loop's argument buffer; longer arguments are rejected.
inline constexpr std::size_t ARGUMENT_CAPACITY = 32;

// Copies the index-th space-separated word of `message` (0 = the command word)
// into `dest` with a terminating NUL. Leading CR, LF and spaces are skipped;
// only spaces separate words. Returns false, leaving `dest` empty, when the
// message has no such word or the word does not fit in `capacity` - 1 bytes.
bool GetArgument(char* dest, std::size_t capacity, const char* message, int index);

}  // namespace Pebblon
