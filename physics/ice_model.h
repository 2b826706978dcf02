// The ice a board plays, in one place. The classic ice is answered from its
// tables; a board that plays the newer servers' ice (`fcv1`) also points to
// that model, which then answers instead: shots in its units, its paths, its
// noise. The objects belong to whoever owns the game's context (the player's
// context, a test, a tool) and must outlive every board and copy of a board
// that points to them.
#pragma once

namespace Pebblon {

struct Fcv1Model;

namespace FastSimulator {
struct ClassicTables;
}

struct IceModel {
    const FastSimulator::ClassicTables* classic = nullptr;  // needed while fcv1 is null
    const Fcv1Model* fcv1 = nullptr;                        // null: the classic ice
};

}  // namespace Pebblon
