#include "referee/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

#include "referee/process/stray_children.h"

extern char** environ;

namespace Pebblon::Referee {
namespace {

constexpr std::chrono::milliseconds ORPHAN_PATIENCE{500};
constexpr int HANDLER_REAP_ROUNDS = 100;  // of 10 ms

// Process groups of live children, for the termination handler (which may
// only use async-signal-safe calls, hence plain atomics).
constexpr int MAX_LIVE_GROUPS = 64;
std::atomic<pid_t> liveGroups[MAX_LIVE_GROUPS];

void registerGroup(pid_t group) {
    for (auto& slot : liveGroups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group)) return;
    }
}

bool isLiveGroup(pid_t pid) {
    for (auto& slot : liveGroups)
        if (slot.load() == pid) return true;
    return false;
}

void unregisterGroup(pid_t group) {
    for (auto& slot : liveGroups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

void killGroupsAndDie(int signal) {
    for (auto& slot : liveGroups) {
        const pid_t group = slot.load();
        if (group > 0) ::kill(-group, SIGKILL);
    }
    // Reap the killed players and whatever they left (handed to the referee
    // as their parents die), for a bounded while: only async-signal-safe calls.
    const timespec pause{0, 10 * 1000 * 1000};
    for (int round = 0; round < HANDLER_REAP_ROUNDS;) {
        killStrayChildren(nullptr);
        int status = 0;
        const pid_t r = ::waitpid(-1, &status, WNOHANG);
        if (r > 0) continue;
        if (r < 0 && errno == ECHILD) break;
        ::nanosleep(&pause, nullptr);
        ++round;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

}  // namespace

void installRefereeSignalHandling() {
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = killGroupsAndDie;
    sigemptyset(&action.sa_mask);
    // A closed terminal or a logout (SIGHUP) stops a match like SIGTERM does.
    for (int stopping : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(stopping, &action, nullptr);
}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::string& command, const std::string& stderrPath,
                                                  std::string* error) {
    // A player that dies must show up as a failed write, never end the referee.
    ::signal(SIGPIPE, SIG_IGN);
    // Whatever a player leaves running is handed to the referee when its
    // parent dies, so the referee can reap it (not every init does).
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        ::close(input[0]);
        ::close(input[1]);
        return nullptr;
    }
    const char* errPath = stderrPath.empty() ? "/dev/null" : stderrPath.c_str();
    const int errFd = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A player's diagnostics never go to the referee's own output, nor vanish unsaid.
    if (errFd < 0) {
        *error = std::string("cannot create ") + errPath + ": " + std::strerror(errno);
        for (int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string commandCopy = command;
    char* argv[] = {const_cast<char*>(shell.c_str()), dashC.data(), commandCopy.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, shell.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    ::close(errFd);
    if (rc != 0) {
        *error = std::string("posix_spawn: ") + std::strerror(rc);
        ::close(input[1]);
        ::close(output[0]);
        return nullptr;
    }
    registerGroup(pid);
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    child->toChild_ = input[1];
    child->fromChild_ = output[0];
    ::fcntl(child->toChild_, F_SETFL, O_NONBLOCK);
    ::fcntl(child->fromChild_, F_SETFL, O_NONBLOCK);
    return child;
}

ChildProcess::~ChildProcess() { shutdown(std::chrono::milliseconds(0)); }

bool ChildProcess::write(std::string_view bytes, Clock::time_point deadline) {
    if (toChild_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(toChild_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;  // EPIPE: the child closed its input
        pollfd p{toChild_, POLLOUT, 0};
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) return false;
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLERR | POLLHUP)) return false;
    }
    return true;
}

ChildProcess::ReadStatus ChildProcess::read(std::string& out, Clock::time_point deadline) {
    if (fromChild_ < 0) return ReadStatus::EndOfFile;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
            // Take whatever else is already there, without waiting.
            ssize_t more;
            while ((more = ::read(fromChild_, buffer, sizeof buffer)) > 0)
                out.append(buffer, static_cast<size_t>(more));
            return ReadStatus::Data;
        }
        if (n == 0) return ReadStatus::EndOfFile;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return ReadStatus::EndOfFile;
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) return ReadStatus::Timeout;
        pollfd p{fromChild_, POLLIN, 0};
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) return ReadStatus::EndOfFile;
    }
}

ExitState ChildProcess::exitState(std::chrono::milliseconds patience) {
    if (reaped_) return final_;
    const auto deadline = Clock::now() + patience;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
            if (info.si_code == CLD_EXITED)
                return {info.si_status == 0 ? ExitKind::ExitedCleanly : ExitKind::ExitedWithError, info.si_status};
            return {ExitKind::Signalled, info.si_status};
        }
        if (Clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ChildProcess::reapOrphans() {
    // Members of the group that outlived the leader come to the referee as
    // they lose their parents; collect them until the group is empty.
    const auto giveUp = Clock::now() + ORPHAN_PATIENCE;
    while (Clock::now() < giveUp) {
        int status = 0;
        const pid_t r = ::waitpid(-pid_, &status, WNOHANG);
        if (r > 0) continue;
        if (r < 0 && errno == ECHILD && ::kill(-pid_, 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What left the group (a session of its own) came back to the referee
    // when its parent died: kill it, and what it started in turn, until
    // nothing but the live engines remains.
    while (killStrayChildren(isLiveGroup) > 0 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ChildProcess::closeInput() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
}

void ChildProcess::shutdown(std::chrono::milliseconds grace) {
    if (reaped_ || pid_ <= 0) return;
    closeInput();
    exitState(grace);
    // The leader is not reaped yet, so its group id cannot have been reused:
    // killing the group reaches anything the player left running.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    reapOrphans();
    reaped_ = true;
    if (WIFEXITED(status))
        final_ = {WEXITSTATUS(status) == 0 ? ExitKind::ExitedCleanly : ExitKind::ExitedWithError, WEXITSTATUS(status)};
    else final_ = {ExitKind::Signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    unregisterGroup(pid_);
    if (fromChild_ >= 0) ::close(fromChild_);
    fromChild_ = -1;
}

}  // namespace Pebblon::Referee
