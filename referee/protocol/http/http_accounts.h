// The accounts of a hosted match: one per side, each with a random password
// that only its engine gets (through a file only the runner's user may
// read), and the Basic authentication every call that changes the game
// needs, refused with the servers' words.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Pebblon::Referee {

struct Account {
    std::string user;
    std::string password;
};

// A fresh password: 32 hexadecimal digits from the system's random device.
std::string randomPassword();

// Writes `password` and a line end to a new file `path` that only its owner
// may read or write (0600); an existing file is replaced. False, with the
// cause, when it cannot be written.
bool writePasswordFile(const std::string& path, const std::string& password, std::string* problem);

struct AuthCheck {
    std::optional<std::string> user;  // the account, when the header proves it
    std::string refusal;              // else the servers' 401 text
};

// Checks an `Authorization` header (empty when none came) against the accounts.
AuthCheck checkBasicAuth(const std::string& header, const std::vector<Account>& accounts);

// "Basic ..." for `user` and `password`, as a client sends it.
std::string basicAuthHeader(const std::string& user, const std::string& password);

}  // namespace Pebblon::Referee
