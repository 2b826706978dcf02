// One referee at a time on a records file: a second runner given the same
// --out (and shard) would append into a file the first one later replaces,
// and one of the two matches would be lost. The lock is an flock on a file
// beside the records, held for the match's lifetime and released by the
// kernel however the referee ends; the file names the holder's pid.
#pragma once

#include <optional>
#include <string>

namespace Pebblon::Referee {

class OutLock {
public:
    // Takes the lock for `recordsPath`, or says who holds it.
    static std::optional<OutLock> acquire(const std::string& recordsPath, std::string* problem);

    // The lock file of a records file.
    static std::string lockPath(const std::string& recordsPath);

    OutLock(OutLock&& other) noexcept;
    OutLock& operator=(OutLock&&) = delete;
    OutLock(const OutLock&) = delete;
    ~OutLock();

private:
    explicit OutLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace Pebblon::Referee
