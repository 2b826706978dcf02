// The referee binary started as a separate process, for the tests of what a
// whole run does: signals, locks, files and exit statuses.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Pebblon::Referee {

// Starts the referee binary with `args`, its standard output in `outputFile`
// and its standard error there too, or discarded.
inline pid_t startReferee(const std::vector<std::string>& args, const std::filesystem::path& outputFile,
                          bool keepStderr = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Killed by SIGSEGV or SIGABRT on purpose: no core files left about.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::freopen(outputFile.c_str(), "w", stdout);
        if (keepStderr) ::dup2(STDOUT_FILENO, STDERR_FILENO);
        else ::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(REFEREE_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(REFEREE_BINARY, argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace Pebblon::Referee
