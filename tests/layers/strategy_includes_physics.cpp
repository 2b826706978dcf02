// Must compile: strategy may use physics, the layer below it.
#include "physics/board/think_board.h"

int layerProbeDownward() { return static_cast<int>(sizeof(Pebblon::Brumo::ThinkBoard)); }
