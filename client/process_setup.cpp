/*
 * Applies the floating-point, signal and stdio settings in one call.
 */
#include "client/process_setup.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

namespace Pebblon {

namespace {

constexpr int DIAGNOSTIC_PRECISION = 8;  // significant digits

void flushDenormalsToZero() {
#if defined(__SSE__)
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

}  // namespace

void prepareProcess() {
    flushDenormalsToZero();
    // A write to a closed pipe then fails with EPIPE, which CommandLoop::writeReply handles by
    // dropping the reply.
    std::signal(SIGPIPE, SIG_IGN);
    // setvbuf must come before any other operation on its stream.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::cerr.precision(DIAGNOSTIC_PRECISION);
}

}  // namespace Pebblon
