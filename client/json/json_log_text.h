// Server text as it may appear in the player's log: one line, printable,
// short. A server's strings (a command, a rule, a team) reach the log in
// error messages; unescaped they could move the terminal's cursor, start a
// new line that reads as the player's own (scripts/connection_cost.py takes
// "move end ..." lines for timings) or fill the disk with one message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Pebblon {

// Characters of server text kept in the log; the rest is cut and marked.
inline constexpr std::size_t LOG_TEXT_CHARS = 40;

// `text` in double quotes, printable ASCII as is (quote and backslash
// escaped), every other byte as \xNN; past LOG_TEXT_CHARS input bytes it is
// cut and ends in "..." after the closing quote.
std::string quotedForLog(std::string_view text);

}  // namespace Pebblon
