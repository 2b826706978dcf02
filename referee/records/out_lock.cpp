#include "referee/records/out_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Pebblon::Referee {
namespace {

// The pid a holder wrote into the lock file, as text; empty when unreadable.
std::string holderOf(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

std::string OutLock::lockPath(const std::string& recordsPath) { return recordsPath + ".lock"; }

std::optional<OutLock> OutLock::acquire(const std::string& recordsPath, std::string* problem) {
    const std::string path = lockPath(recordsPath);
    // Close-on-exec: a player that inherited the lock could hold it past the referee.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *problem = "cannot create " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const std::string holder = holderOf(fd);
        ::close(fd);
        *problem = error == EWOULDBLOCK ? recordsPath + " is in use by another referee" +
                                              (holder.empty() ? std::string() : " (pid " + holder + ")") +
                                              ": give each match its own --out"
                                        : "cannot lock " + path + ": " + std::strerror(error);
        return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; only the holder's name is missing.
    }
    return OutLock(fd);
}

OutLock::OutLock(OutLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

OutLock::~OutLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace Pebblon::Referee
