// libFuzzer target: the referee's readers of what a JSON engine sends and of
// the states `simulate` is given; the rules are in
// fuzz/json_message_reader_rules.h, which the test suite also replays the
// corpus through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/json_message_reader_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (const char* fault = Pebblon::Fuzzing::jsonMessageReaderFault(line)) {
        std::fprintf(stderr, "JSON message reader fault: %s\n", fault);
        std::abort();
    }
    return 0;
}
