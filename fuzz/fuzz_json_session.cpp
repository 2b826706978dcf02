// libFuzzer target: the JSON client's session (message reader, state
// reader, replies and log) fed the server's side of a conversation by a
// hostile server; the rules are in fuzz/json_session_rules.h, which the test
// suite also replays the corpus through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/json_session_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* fault = Pebblon::Fuzzing::jsonSessionFault(data, size)) {
        std::fprintf(stderr, "JSON session fault: %s\n", fault);
        std::abort();
    }
    return 0;
}
