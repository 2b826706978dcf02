// Named candidate shots: the 32-bit code that names a shot and the stones it
// is about, the kind and plan names, and the capacities of candidate lists.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

namespace Pebblon {

// Room the callers provide: root codes, and records of one search node.
inline constexpr int ROOT_CANDIDATE_CAPACITY = 128;
inline constexpr int NODE_CANDIDATE_CAPACITY = 110;

// From this many shots left on, the second half of the end: fixed lists
// instead of the end plans.
inline constexpr int LATE_END_SHOTS_LEFT = 7;

inline constexpr int KILLER_KIND_COUNT = 89;
inline constexpr int END_PLAN_COUNT = 11;

// Candidate kinds, the index into KillerStr. "_R" kinds curl with spin 0
// (towards +x), "_L" kinds with spin 1; OPS kinds address the opponent.
//
// Two generations of names live side by side. The upper-case kinds (1 to
// 27) are the first generation, mostly thrown inside the tree; the
// mixed-case ones (from Center_Guard on) are the later, finer set the end
// plans propose. Some pairs throw the same shot (TEE_SHOT_R and Tee_Shot_R
// draw to the tee; GUARD_LEFT and Left_Guard both guard the left lane, at
// different points): they stay distinct because a kind is part of a
// candidate's identity. Each keeps its own statistics in the tree, its own
// place in the plans' lists and in the fixed late-end lists, and its own
// name in the log; merging two would change which candidates a node holds
// and so what the search does.
namespace Kind {
// Pairs of curls on a line, the first kind's index noted: kept as laid out.
// clang-format off
enum : int32_t {
    PASS = 0,
    TEE_SHOT_R, TEE_SHOT_L,
    SHORT_TEE_SHOT_R, SHORT_TEE_SHOT_L,
    RIGHT_SIDE_SHOT_R, RIGHT_SIDE_SHOT_L,
    LEFT_SIDE_SHOT_R, LEFT_SIDE_SHOT_L,
    GUARD_CENTER, GUARD_RIGHT, GUARD_LEFT,
    HITSTRONG_OPS1_R, HITSTRONG_OPS1_L,    // 12
    HITMIDDLE_OPS1_R, HITMIDDLE_OPS1_L,
    HITWEAK_OPS1_R, HITWEAK_OPS1_L,
    FREEZE_OPS1_R, FREEZE_OPS1_L,
    HITSTRONG_OPS2_R, HITSTRONG_OPS2_L,    // 20
    HITMIDDLE_OPS2_R, HITMIDDLE_OPS2_L,
    HITWEAK_OPS2_R, HITWEAK_OPS2_L,
    FREEZE_OPS2_R, FREEZE_OPS2_L,
    Center_Guard, Center_Tight_Guard, Center_High_Guard,  // 28
    Right_Guard, Right_Tight_Guard, Right_High_Guard,
    Left_Guard, Left_Tight_Guard, Left_High_Guard,
    Shot_Guard_L, Shot_Guard_R,            // 37
    Shot_Tight_Guard_L, Shot_Tight_Guard_R,
    Tee_Shot_L, Tee_Shot_R,                // 41
    Short_Tee_Shot_L, Short_Tee_Shot_R,
    Long_Tee_Shot_L, Long_Tee_Shot_R,
    Right_Side_Shot1_L, Right_Side_Shot1_R,
    Right_Side_Shot2_L, Right_Side_Shot2_R,
    Left_Side_Shot1_L, Left_Side_Shot1_R,
    Left_Side_Shot2_L, Left_Side_Shot2_R,
    Come_Around_L, Come_Around_R,          // 55
    Come_Around_OPS_L, Come_Around_OPS_R,
    Center_Freeze_L, Center_Freeze_R,
    Corner_Freeze_L, Corner_Freeze_R,
    Center_Freeze_OPS_L, Center_Freeze_OPS_R,
    Corner_Freeze_OPS_L, Corner_Freeze_OPS_R,
    Split_Shot_L, Split_Shot_R,            // 67
    Split_Tick_Shot_L, Split_Tick_Shot_R,
    Tick_Shot_L, Tick_Shot_R,
    Raise_Shot_L, Raise_Shot_R,
    Hit_And_Stay_L, Hit_And_Stay_R,        // 75
    RunBack_L, RunBack_R,
    RunBack_COL_L, RunBack_COL_R,
    Stone_Guard_L, Stone_Guard_R,          // 81
    Hit_And_Stay_COL_L, Hit_And_Stay_COL_R,
    Raise_Shot_OPS_L, Raise_Shot_OPS_R,
    Tee_Line_Shot_OPS_L, Tee_Line_Shot_OPS_R,  // 87, 88
};
// clang-format on
}  // namespace Kind

static_assert(Kind::Center_Guard == 28 && Kind::Tee_Shot_R == 42 && Kind::Come_Around_L == 55 &&
              Kind::Stone_Guard_R == 82 && Kind::Tee_Line_Shot_OPS_R == KILLER_KIND_COUNT - 1);

// End plans, the index into EndPlanStr; 0 means no plan.
namespace Plan {
enum : int {
    NONE = 0,
    FORCE_1_AGG,
    FORCE_1_CON,
    STEAL_AGG,
    STEAL_CON,
    PREVENT_MULTI,
    SCORE_2_AGG,
    SCORE_2_CON,
    SCORE_3_MORE,
    BLANK,
    PREVENT_STEAL,
};
}  // namespace Plan

// One candidate code:
//   bits 0..7 kind, 10..12 stoneSlot, 13..15 targetSlot, 16 playAtOnce,
//   18..23 offsetTenths; every other bit zero.
struct KillerMove {
    static constexpr int32_t KIND_MASK = 0xFF;
    static constexpr int STONE_SLOT_SHIFT = 10;
    static constexpr int TARGET_SLOT_SHIFT = 13;
    static constexpr int PLAY_AT_ONCE_SHIFT = 16;
    static constexpr int OFFSET_SHIFT = 18;
    static constexpr int32_t SLOT_MASK = 7;
    static constexpr int32_t OFFSET_MASK = 63;
    static constexpr int32_t PLAY_AT_ONCE = 1 << PLAY_AT_ONCE_SHIFT;

    int32_t code;

    constexpr int kind() const { return code & KIND_MASK; }
    // The stone the shot is about, as a slot of its colour's sorted stones.
    constexpr int stoneSlot() const { return (code >> STONE_SLOT_SHIFT) & SLOT_MASK; }
    // Run-backs: the stone the first one is driven onto.
    constexpr int targetSlot() const { return (code >> TARGET_SLOT_SHIFT) & SLOT_MASK; }
    constexpr bool playAtOnce() const { return (code >> PLAY_AT_ONCE_SHIFT) & 1; }
    // Come-arounds and stone guards: distance in tenths of a metre.
    constexpr int offsetTenths() const { return (code >> OFFSET_SHIFT) & OFFSET_MASK; }

    static constexpr KillerMove make(int kind, int stoneSlot = 0, int targetSlot = 0, int offsetTenths = 0,
                                     bool playAtOnce = false) {
        assert(kind >= 0 && kind < KILLER_KIND_COUNT);
        assert(stoneSlot >= 0 && stoneSlot <= SLOT_MASK && targetSlot >= 0 && targetSlot <= SLOT_MASK);
        assert(offsetTenths >= 0 && offsetTenths <= OFFSET_MASK);
        return KillerMove{kind | (stoneSlot << STONE_SLOT_SHIFT) | (targetSlot << TARGET_SLOT_SHIFT) |
                          (playAtOnce ? PLAY_AT_ONCE : 0) | (offsetTenths << OFFSET_SHIFT)};
    }
};

static_assert(sizeof(KillerMove) == 4);
static_assert(KillerMove::make(Kind::Stone_Guard_R, 0, 0, 20).code == 5242962);
static_assert(KillerMove::make(Kind::SHORT_TEE_SHOT_R, 0, 0, 0, true).code == 65539);

// Kind names, indexed by kind; plan names, indexed by plan (0: empty).
extern const std::string_view KillerStr[KILLER_KIND_COUNT];
extern const std::string_view EndPlanStr[END_PLAN_COUNT];

// The name of a kind or plan; the empty name for a number that is none.
std::string_view killerKindName(int kind);
std::string_view endPlanName(int plan);

}  // namespace Pebblon
