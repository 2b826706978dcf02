// The player process when its search tables cannot be reserved: main says
// so on standard error and exits with a failure status, before any reply.
// The failure is made real from outside, by an address-space limit too small
// for the board table, so the player runs exactly as a server starts it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "search/transposition.h"

#if defined(__SANITIZE_ADDRESS__)
#define PEBBLON_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEBBLON_TEST_UNDER_ASAN 1
#endif
#endif

namespace Pebblon {
namespace {

constexpr char FAILURE_LINE[] = "cannot reserve the transposition tables\n";

struct Exit {
    int status = -1;
    std::string out, err;
};

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs the player with no input under an address-space limit (none when
// empty) and returns how it ended. Its output is small enough to wait in the
// pipes until it has exited.
Exit runPlayer(const std::filesystem::path& binary, std::optional<rlim_t> addressSpaceLimit) {
    int out[2], err[2];
    Exit result;
    if (pipe(out) != 0 || pipe(err) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        if (addressSpaceLimit) {
            const rlimit limit{*addressSpaceLimit, *addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {nothing, out[0], out[1], err[0], err[1]}) close(fd);
        execl(binary.c_str(), "pebblon", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    waitpid(pid, &result.status, 0);
    result.out = drain(out[0]);
    result.err = drain(err[0]);
    return result;
}

TEST(PlayerProcess, ReportsTablesThatCannotBeReservedAndExitsWithFailure) {
#ifdef PEBBLON_TEST_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's own reservations do not fit under an address-space limit";
#endif
    // The test binary is <build>/tests/test_client, the player <build>/pebblon.
    const std::filesystem::path binary =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "pebblon";
    if (!std::filesystem::exists(binary)) GTEST_SKIP() << "the pebblon target is not built: " << binary;

    // Everything else the player maps fits easily; the board table alone
    // does not, with anything else mapped beside it.
    const rlim_t tooSmall = sizeof(Brumo::BoardTable);
    const struct {
        const char* what;
        std::optional<rlim_t> limit;
        int exitCode;
        bool failureLine;
    } cases[] = {{"no limit: starts, meets the end of its input", std::nullopt, EXIT_SUCCESS, false},
                 {"no room for the board table", tooSmall, EXIT_FAILURE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Exit run = runPlayer(binary, c.limit);
        ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << ", stderr: " << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), c.exitCode) << run.err;
        EXPECT_EQ(run.err.find(FAILURE_LINE) != std::string::npos, c.failureLine) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace Pebblon
