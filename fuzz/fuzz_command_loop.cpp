// libFuzzer target: arbitrary conversations through the real command loop.
//
// The input is split into reads (fuzz/conversation_blocks.h); the loop runs
// them with a stand-in move decision and every rule of fuzz/loop_driver.h and
// fuzz/record_checks.h is checked. A broken rule aborts, so libFuzzer keeps
// the input as a finding.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "fuzz/conversation_blocks.h"
#include "fuzz/loop_driver.h"

namespace {

// The loop pauses one millisecond on every unrecognised message; nearly every
// fuzz input has some, which would cap the run at a few hundred inputs per
// second. The pause is skipped on the fuzzing thread only; libFuzzer's own
// timer threads still sleep for real.
thread_local bool skipPauses = false;

}  // namespace

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
    if (skipPauses) return 0;
    return static_cast<int>(::syscall(SYS_nanosleep, request, remaining));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pebblon::Fuzzing::ConversationDriver driver;
    skipPauses = true;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto outcome = driver.play(Pebblon::Fuzzing::splitIntoReads(input), Pebblon::Fuzzing::FUZZ_GAME_LIMIT);
    skipPauses = false;
    if (!outcome.fault.empty()) {
        std::fprintf(stderr, "command loop fault: %s\n", outcome.fault.c_str());
        std::abort();
    }
    return 0;
}
