#include "referee/process/stray_children.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

namespace Pebblon::Referee {
namespace {

constexpr size_t DIRECTORY_BUFFER_BYTES = 8192;
constexpr size_t STAT_BUFFER_BYTES = 512;  // the fields up to the parent's pid fit well within

// A decimal number, or -1 when `text` is not one.
long parseNumber(const char* text) {
    long value = 0;
    if (*text == '\0') return -1;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9' || value > 100000000) return -1;
        value = value * 10 + (*text - '0');
    }
    return value;
}

// The parent of `pid` from /proc/PID/stat ("pid (name) state ppid ..."; the
// name may hold anything, so the fields are read after its last ')'), or -1.
long parentOf(long pid) {
    char path[64] = "/proc/";
    char digits[24];
    int n = 0;
    for (long p = pid; n == 0 || p > 0; p /= 10) digits[n++] = static_cast<char>('0' + p % 10);
    size_t at = 6;
    while (n > 0) path[at++] = digits[--n];
    for (const char* tail = "/stat"; *tail != '\0'; ++tail) path[at++] = *tail;
    path[at] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[STAT_BUFFER_BYTES];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0) return -1;
    ssize_t close = size - 1;
    while (close >= 0 && text[close] != ')') --close;
    // ") S PPID ": skip the state, then read the number.
    ssize_t i = close + 4;
    long parent = 0;
    if (close < 0 || i >= size) return -1;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) parent = parent * 10 + (text[i] - '0');
    return parent;
}

}  // namespace

int killStrayChildren(bool (*isEngine)(pid_t)) {
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 0;
    const long self = ::getpid();
    int seen = 0;
    alignas(8) char buffer[DIRECTORY_BUFFER_BYTES];
    for (;;) {
        const long bytes = ::syscall(SYS_getdents64, proc, buffer, sizeof buffer);
        if (bytes <= 0) break;
        for (long offset = 0; offset < bytes;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const long pid = parseNumber(entry->d_name);
            if (pid <= 0 || parentOf(pid) != self) continue;
            const auto child = static_cast<pid_t>(pid);
            if (isEngine != nullptr && isEngine(child)) continue;
            ++seen;
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, WNOHANG);
        }
    }
    ::close(proc);
    return seen;
}

}  // namespace Pebblon::Referee
