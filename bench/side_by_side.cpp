/*
 * Runs several copies of the current program at the same time and collects the playouts per second
 * each one reports. Each copy is spawned with its stdout on a pipe, then the parent reads the
 * pipes in turn, reaps each child and parses its "total" line. The caller gets one rate per copy,
 * or an empty vector if a copy failed.
 */
#include "side_by_side.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace Pebblon::Bench {

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of the child's stdout
};

// The child's stderr (the search's decision log) is discarded.
Child spawnCopy(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    Child child;
    if (posix_spawn(&child.pid, self, &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read() would never see end of file after the child
    // exits.
    close(pipeEnds[1]);
    if (child.pid < 0) {
        close(pipeEnds[0]);
        return {};
    }
    child.out = pipeEnds[0];
    return child;
}

// Reads the child's output to the end and returns the rate of its "total"
// line, or a negative value without one.
double reportedRate(const Child& child) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(child.out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(child.out);
    int status = 0;
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit.
    waitpid(child.pid, &status, 0);
    // The last match wins, and the line needs a newline before it. For example, "total 5000
    // playouts in 250 ms" gives 5000 / 0.25 = 20000 per second.
    const size_t at = text.rfind("\ntotal ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    unsigned long long playouts = 0;
    double ms = 0.0;
    if (std::sscanf(text.c_str() + at + 1, "total %llu playouts in %lf ms", &playouts, &ms) != 2 || ms <= 0.0)
        return -1.0;
    return static_cast<double>(playouts) / (ms / 1000.0);
}

}  // namespace

std::vector<double> sideBySideRates(int copies, const std::vector<std::string>& args) {
    std::vector<Child> children;
    // All copies start before the first read, which blocks until its child closes stdout, so they
    // run side by side.
    for (int i = 0; i < copies; ++i) children.push_back(spawnCopy(args));
    std::vector<double> rates;
    bool complete = true;
    // Every started child is read and reaped, even after a failure.
    for (const Child& c : children) {
        if (c.pid < 0) {
            complete = false;
            continue;
        }
        const double rate = reportedRate(c);
        if (rate < 0.0) complete = false;
        rates.push_back(rate);
    }
    if (!complete) rates.clear();
    return rates;
}

}  // namespace Pebblon::Bench
