// The exact shot a candidate code names, for the playouts and for the codes
// the root plays at once. The shot of each kind is decided in named_shots.cpp.
#include "strategy/killer.h"
#include "strategy/named_shots.h"
#include "strategy/stone_slots.h"

namespace Pebblon {

void genKiller(const Brumo::ThinkBoard& b, const KillerMove& code, fMoveXY<double>* shot) {
    const int mover = b.mover();
    const int opponent = b.opponent();
    // An empty slot reads as the tee.
    const ShotStones stones{stoneOrTee(b, mover, code.stoneSlot()), stoneOrTee(b, opponent, code.stoneSlot()),
                            stoneOrTee(b, opponent, code.targetSlot()), stoneOrTee(b, opponent, 0),
                            stoneOrTee(b, opponent, 1)};
    throwNamedShot(treeShot(code.kind(), code.offsetTenths(), stones), shot, *b.ice);
}

}  // namespace Pebblon
