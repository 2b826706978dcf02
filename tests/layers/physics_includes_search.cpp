// Must not compile: physics sits below search, so the physics library's
// include directories do not reach the search headers.
#include "search/player.h"

int layerProbeUpward() { return 0; }
