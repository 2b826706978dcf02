// libFuzzer target: the referee's reader of player replies, fed whatever a
// hostile engine might write; the rules are in fuzz/reply_reader_rules.h,
// which the test suite also replays the corpus through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/reply_reader_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* fault = Pebblon::Fuzzing::replyReaderFault(data, size)) {
        std::fprintf(stderr, "reply reader fault: %s\n", fault);
        std::abort();
    }
    return 0;
}
