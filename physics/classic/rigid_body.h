// The rigid-body finish: when a collision cascade outlasts the event budget,
// every stone becomes a circular Box2D body, the stones' own deceleration and
// curl are applied as velocity kicks between engine steps, and the engine
// resolves the contacts until every stone rests.
#pragma once

#include "physics/shot_state.h"
#include "physics/board/think_board.h"
#include "physics/classic/working_set.h"

class b2Body;
class b2World;

namespace Pebblon::FastSimulator {

inline constexpr float RIGID_STEP_SECONDS = 0.01f;
inline constexpr int RIGID_VELOCITY_ITERATIONS = 10;
inline constexpr int RIGID_POSITION_ITERATIONS = 10;

// Speed and sideways speed a stone loses in one engine step for a given
// deceleration (the step is the single-precision 0.01 s, widened).
inline constexpr double rigidKick(double friction) { return friction * static_cast<double>(RIGID_STEP_SECONDS); }
inline constexpr double rigidSideKick(double friction) { return rigidKick(friction) * CURL_RATE; }

// One stone body at (x, y), at rest, with the stone's circle fixture.
b2Body* createBody(double x, double y, b2World* world);

// Finishes the shot from the working set: true when the stones came to rest
// and the board was rewritten, false when a protected stone left play (the
// shot is void and the board is untouched). The stones' energy goes to
// `diagnostics` after every step while its watch is on.
template <int N, class FS, class Board>
bool simulateF_b2d_FSB(FS* fs, Board* board, double friction, ShotDiagnostics& diagnostics);

extern template bool simulateF_b2d_FSB<1, FSBoard, Brumo::ThinkBoard>(FSBoard* fs, Brumo::ThinkBoard* board,
                                                                      double friction, ShotDiagnostics& diagnostics);

}  // namespace Pebblon::FastSimulator
