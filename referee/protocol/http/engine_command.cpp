/*
 * Fills in a command template for /bin/sh in one scan over the text, passing each substituted
 * value through the quoting function so that it stays a single shell word.
 */
#include "referee/protocol/http/engine_command.h"

#include <array>
#include <utility>

namespace Pebblon::Referee {

std::string shellQuoted(const std::string& value) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the string, adds \' and
    // opens it again: it's becomes 'it'\''s', and an empty value becomes ''.
    for (const char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string engineCommand(const std::string& command, const EnginePlaces& places) {
    const std::array<std::pair<const char*, const std::string*>, 6> names{{{"{url}", &places.url},
                                                                           {"{match}", &places.match},
                                                                           {"{user}", &places.user},
                                                                           {"{password-file}", &places.passwordFile},
                                                                           {"{team}", &places.team},
                                                                           {"{rule}", &places.rule}}};
    std::string out;
    for (size_t i = 0; i < command.size();) {
        bool replaced = false;
        for (const auto& [name, value] : names) {
            const std::string_view placeholder(name);
            // The scan resumes after the placeholder and never looks at `out`, so a value that
            // itself contains {team} is not expanded again.
            if (command.compare(i, placeholder.size(), placeholder) == 0) {
                out += shellQuoted(*value);
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += command[i++];
    }
    return out;
}

}  // namespace Pebblon::Referee
