/*
 * Makes the passwords of a match's accounts, hands each over in a file and decides whether an
 * Authorization header proves one of them. The header's two directions share one prefix and one
 * base64 alphabet, so `checkBasicAuth` takes apart what `basicAuthHeader` builds. No state is kept
 * between calls: the caller holds the accounts and passes them in.
 */
#include "referee/protocol/http/http_accounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

namespace Pebblon::Referee {
namespace {

constexpr int PASSWORD_WORDS = 4;  // 32-bit words from the random device: 128 bits
constexpr const char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view BASIC_PREFIX = "Basic ";

// Each character adds 6 bits and a byte leaves as soon as 8 are waiting: `YQ==` loses its padding,
// Y (24) and Q (16) make 12 bits, the top 8 give `a` and the last 4 are dropped. A character
// outside the alphabet yields none.
std::optional<std::string> base64Decode(std::string_view text) {
    std::array<int, 256> value;
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(BASE64_ALPHABET[i])] = i;
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        count += 8;
        while (count >= 6) {
            count -= 6;
            out.push_back(BASE64_ALPHABET[(bits >> count) & 0x3F]);
        }
    }
    // One or two bytes past a group of three leave 2 or 4 bits over, shifted up to fill a last
    // digit: `a` gives Y, then 01 becomes 010000, which is Q, and padding makes `YQ==`.
    if (count > 0) out.push_back(BASE64_ALPHABET[(bits << (6 - count)) & 0x3F]);
    while (out.size() % 4 != 0) out.push_back('=');
    return out;
}

}  // namespace

std::string randomPassword() {
    std::random_device device;
    std::string out;
    constexpr char HEX[] = "0123456789abcdef";
    for (int w = 0; w < PASSWORD_WORDS; ++w) {
        const uint32_t word = device();
        for (int nibble = 0; nibble < 8; ++nibble) out.push_back(HEX[(word >> (4 * nibble)) & 0xF]);
    }
    return out;
}

bool writePasswordFile(const std::string& path, const std::string& password, std::string* problem) {
    // Removed first, so that the file is created afresh with its mode, never
    // an older file another user could read.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *problem = "cannot replace " + path + ": " + std::strerror(errno);
        return false;
    }
    // O_EXCL makes the call fail if the path has come back since the removal, and O_CLOEXEC keeps
    // the descriptor out of programs executed later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *problem = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string line = password + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (!written) *problem = "cannot write " + path + ": " + std::strerror(errno);
    // Closes first, so that the descriptor is released after a failed write too.
    return ::close(fd) == 0 && written;
}

AuthCheck checkBasicAuth(const std::string& header, const std::vector<Account>& accounts) {
    if (header.rfind(BASIC_PREFIX, 0) != 0) return {std::nullopt, "Not authenticated"};
    const std::optional<std::string> decoded = base64Decode(std::string_view(header).substr(BASIC_PREFIX.size()));
    // Only the first colon separates: `side0:ab:c` is user `side0` with password `ab:c`.
    const size_t colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon == std::string::npos) return {std::nullopt, "Not authenticated"};
    const std::string user = decoded->substr(0, colon), password = decoded->substr(colon + 1);
    for (const Account& account : accounts)
        if (account.user == user)
            return account.password == password ? AuthCheck{user, {}} : AuthCheck{std::nullopt, "Invalid password"};
    return {std::nullopt, "Invalid username"};
}

std::string basicAuthHeader(const std::string& user, const std::string& password) {
    return std::string(BASIC_PREFIX) + base64Encode(user + ":" + password);
}

}  // namespace Pebblon::Referee
