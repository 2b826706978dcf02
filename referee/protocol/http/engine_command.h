// The command an engine of a hosted HTTP match is started with: the
// player's command with the match's places substituted, each value quoted
// for the shell.
#pragma once

#include <string>

namespace Pebblon::Referee {

struct EnginePlaces {
    std::string url;           // {url}: the server, http://127.0.0.1:PORT
    std::string match;         // {match}: the match id
    std::string user;          // {user}: the engine's account
    std::string passwordFile;  // {password-file}: a file holding its password (mode 0600)
    std::string team;          // {team}: the slot it should ask for, team0 or team1
    std::string rule;          // {rule}: the match's rule, fgz_rule or no_tick_rule
};

// Every {url}, {match}, {user}, {password-file}, {team} and {rule} in
// `command` replaced; other braces are left as they are.
std::string engineCommand(const std::string& command, const EnginePlaces& places);

// `value` as one word for /bin/sh.
std::string shellQuoted(const std::string& value);

}  // namespace Pebblon::Referee
