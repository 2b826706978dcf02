// Process-wide settings made first thing in main.
#pragma once

namespace Pebblon {

// Flush-to-zero and denormals-are-zero for this thread (threads started later
// inherit them), SIGPIPE ignored so a vanished server cannot kill the player
// before its summary, unbuffered standard streams, and 8 significant digits
// for floating point on standard error.
void prepareProcess();

}  // namespace Pebblon
