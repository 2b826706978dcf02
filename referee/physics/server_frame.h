// The newer servers' frame and the record's. Those servers put the origin at
// the hack the stone is thrown from, +y down the sheet towards the house and
// +x on the thrower's right, the same in every end. The records keep the
// referee's own frame (the tee at (2.375, 4.88), stones travelling towards
// smaller y). One frame is the other turned half a turn about the tee, so
// distances, the sense of rotation and the curl side are the same in both:
// `ccw` is spin 0 (curling towards record +x, server -x), `cw` is spin 1.
#pragma once

#include "referee/physics/sheet_geometry.h"

namespace Pebblon::Referee {

// The servers' sheet, in their frame (m).
inline constexpr double SERVER_TEE_Y = 38.405;
inline constexpr double SERVER_HOG_LINE_Y = 32.004;
inline constexpr double SERVER_BACK_LINE_Y = 40.234;
inline constexpr double SERVER_BACK_BOARD_Y = -1.829;  // behind the thrower
inline constexpr double SERVER_HOUSE_RADIUS = 1.829;
inline constexpr double SERVER_SHEET_WIDTH = 4.75;
inline constexpr double SERVER_STONE_RADIUS = 0.145;
inline constexpr double SERVER_STONE_MASS_KG = 19.96;

inline Point serverFromRecord(Point p) { return {TEE_X - p.x, SERVER_TEE_Y + TEE_Y - p.y}; }
inline Point recordFromServer(Point p) { return {TEE_X - p.x, SERVER_TEE_Y + TEE_Y - p.y}; }

// The team that throws shot `slot` of an end with `hammer`, and the index of
// that stone in the team's list.
inline int teamOfSlot(int slot, int hammer) { return slot % 2 == 0 ? 1 - hammer : hammer; }
inline int slotOfTeamStone(int team, int index, int hammer) { return 2 * index + (team == hammer ? 1 : 0); }
// The team with the hammer of an end, from who throws its shot `slot`.
inline int hammerOfSlot(int slot, int team) { return slot % 2 == 1 ? team : 1 - team; }

// A number as the servers write it: the nearest single-precision value.
inline double singlePrecision(double v) { return static_cast<double>(static_cast<float>(v)); }

// The end a shot is played in and the team with its hammer: the servers'
// physics library lays out its world by both (the end's parity turns its
// frame, the hammer decides which team's stone each slot of the end is).
// Where stones leave play differs between the servers: the JSON servers'
// lines (a stone touching a side line, wholly past the back line, not
// wholly over the hog line) or the HTTP servers' newest published build's
// (centres past |x| = 2.085 while moving; at rest also past the back line or
// short of the hog line, a centre on a line staying in play).
enum class SheetLines { JsonServers, HttpServers };

// Mixed doubles' placed stones lie in the two slots after its ten deliveries.
inline constexpr int FIRST_PLACED_SLOT = 10;

struct EndContext {
    int end = 0;
    int hammer = 1;
    SheetLines lines = SheetLines::JsonServers;
    // Mixed doubles: slots 10 and 11 hold the stones placed before the end
    // (the guard, of the side throwing first; the house stone, of the hammer),
    // which the library keeps first in each team's list.
    bool placedStones = false;
};

// A velocity turns with the frame; it does not move with it.
inline Point serverVelocityFromRecord(double vx, double vy) { return {-vx, -vy}; }

// Where the servers release a stone (their origin), in the record's frame.
inline Point serverReleaseInRecord() { return recordFromServer({0.0, 0.0}); }

// A shot as the servers write it: velocity in their frame, `ccw` or `cw`.
struct ServerShot {
    double vx = 0.0;
    double vy = 0.0;
    bool ccw = true;
};

inline ServerShot serverShotFromRecord(const Shot& s) { return {-s.vx, -s.vy, s.spin == 0}; }
inline Shot recordShotFromServer(const ServerShot& s) { return {-s.vx, -s.vy, s.ccw ? 0 : 1}; }

}  // namespace Pebblon::Referee
