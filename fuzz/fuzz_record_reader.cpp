// libFuzzer target: the records readers behind `summarize`, `--resume` and
// `replay`, fed files that may have been edited, merged, cut short or written
// by something else; the rules are in fuzz/record_reader_rules.h, which the
// test suite also replays the corpus through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/record_reader_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const char* fault = Pebblon::Fuzzing::recordReaderFault(text)) {
        std::fprintf(stderr, "record reader fault: %s\n", fault);
        std::abort();
    }
    return 0;
}
