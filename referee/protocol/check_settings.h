// What `pebblon-referee check` is given, whichever protocol the program
// speaks: the program and the patience and clocks of its conversation.
#pragma once

#include <cstdint>
#include <string>

namespace Pebblon::Referee {

struct CheckSettings {
    std::string command;             // run through /bin/sh
    int64_t readyTimeoutMs = 15000;  // to answer ISREADY
    int64_t clockMs = 10000;         // each side's clock in the GO requests
    int64_t marginMs = 100;          // lateness forgiven past the clock
    int64_t graceMs = 2000;          // to exit once its input closes
    double maxShotSpeed = 40.0;      // m/s
    bool json = false;               // the JSON protocol: the command gets HOST PORT appended
    bool http = false;               // the HTTP API: the command's placeholders are filled in
};

}  // namespace Pebblon::Referee
