/*
 * Keeps a match's records as lines behind a file descriptor that a RecordFile owns. A caller
 * checks the path with usable, may load the old lines with readWholeLines, and hands the lines to
 * keep to create, which swaps in a fresh file and returns the open RecordFile that append then
 * grows. Failures come back as return values, with the reason in problem or, for append, in errno.
 */
#include "referee/records/record_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Pebblon::Referee {
namespace {

namespace fs = std::filesystem;

// Signals that stop the referee; held back while a record is written.
sigset_t stoppingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&set, s);
    return set;
}

// write may take fewer bytes than asked: of 100 it may take 60, and the loop goes on with the
// other 40. A size of 0 succeeds without a call, so create can write an empty file.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool RecordFile::usable(const std::string& path, ExistingRecords mode, std::string* problem) {
    std::error_code ec;
    // file_size gives the largest value on an error, so a path whose size cannot be read counts as
    // holding records; an empty file does not.
    const bool hasRecords = fs::exists(path, ec) && fs::file_size(path, ec) > 0;
    if (hasRecords && mode == ExistingRecords::Refuse) {
        *problem =
            path + " already holds game records: add --resume to continue that match or --overwrite to replace it";
        return false;
    }
    return true;
}

std::vector<std::string> RecordFile::readWholeLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A last line without its line end was cut short: it is not a record.
    while (std::getline(in, line) && !in.eof()) lines.push_back(line);
    return lines;
}

std::optional<RecordFile> RecordFile::create(const std::string& path, const std::vector<std::string>& lines,
                                             std::string* problem) {
    const std::string staging = path + ".new";
    int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *problem = "cannot write " + staging + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The order matters: the data must be on the disk before the rename shows it under path. The
    // chain stops at the first failure, so errno is that step's.
    if (!writeAll(fd, text.data(), text.size()) || ::fsync(fd) != 0 || ::rename(staging.c_str(), path.c_str()) != 0) {
        *problem = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(staging.c_str());
        return std::nullopt;
    }
    ::close(fd);
    // Opened anew with O_APPEND, so that each write lands at the current end, also after append
    // has cut a failed record off.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        *problem = "cannot append to " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return RecordFile(fd);
}

RecordFile::RecordFile(RecordFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    // A self-move must skip this, or it would close its own descriptor.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::append(const std::string& record) {
    const std::string line = record + "\n";
    const sigset_t held = stoppingSignals();
    // Keeps the thread's own mask, so that signals it had already blocked stay blocked afterwards.
    // Held signals that arrive meanwhile stay pending until the mask is restored.
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    struct stat st {};
    const bool sized = ::fstat(fd_, &st) == 0;
    bool ok = writeAll(fd_, line.data(), line.size());
    const int error = errno;  // the write's reason, not the clean-up's
    // Half a record would break every reader after it: take it back out.
    if (!ok && sized && ::ftruncate(fd_, st.st_size) != 0) ok = false;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return ok;
}

bool appendRecordLines(const std::string& path, const std::vector<std::string>& lines, std::string* problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The write is skipped when the open failed, and errno is read before close can change it.
    const bool ok = fd >= 0 && writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    if (!ok) *problem = "cannot write " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
}

}  // namespace Pebblon::Referee
