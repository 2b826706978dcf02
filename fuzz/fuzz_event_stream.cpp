// libFuzzer target: the player's reader of the servers' event stream; the
// rules are in fuzz/event_stream_rules.h, which the test suite also replays
// the corpus through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/event_stream_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* fault = Pebblon::Fuzzing::eventStreamFault({reinterpret_cast<const char*>(data), size})) {
        std::fprintf(stderr, "event stream reader fault: %s\n", fault);
        std::abort();
    }
    return 0;
}
