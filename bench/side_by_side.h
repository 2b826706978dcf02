// Runs copies of this program at the same time, as separate processes, and
// reads the rate each one reports. Two single-worker searches in two
// processes share no memory, so their summed rate is what the machine itself
// allows two searches; the scaling bench compares its own workers with it.
#pragma once

#include <string>
#include <vector>

namespace Pebblon::Bench {

// Starts `copies` processes of /proc/self/exe with `args`, all at once, and
// returns the playouts per second from each one's "total" line, in start
// order; an empty vector when a process cannot be started or reports none.
std::vector<double> sideBySideRates(int copies, const std::vector<std::string>& args);

}  // namespace Pebblon::Bench
