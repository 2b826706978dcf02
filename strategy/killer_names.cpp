/*
 * Holds the display names of shot kinds and end plans and looks them up by number with a range
 * check. The tables are positional, so a kind or plan added to an enum needs its name at the same
 * index here. The header's extern declarations give these constexpr arrays external linkage;
 * without them the arrays would be private to this source.
 */
#include "strategy/killer_move.h"

namespace Pebblon {

// In the layout of the kinds and plans they name.
// clang-format off
constexpr std::string_view KillerStr[KILLER_KIND_COUNT] = {
    "PASS",
    "TEE_SHOT_R", "TEE_SHOT_L",
    "SHORT_TEE_SHOT_R", "SHORT_TEE_SHOT_L",
    "RIGHT_SIDE_SHOT_R", "RIGHT_SIDE_SHOT_L",
    "LEFT_SIDE_SHOT_R", "LEFT_SIDE_SHOT_L",
    "GUARD_CENTER", "GUARD_RIGHT", "GUARD_LEFT",
    "HITSTRONG_OPS1_R", "HITSTRONG_OPS1_L",
    "HITMIDDLE_OPS1_R", "HITMIDDLE_OPS1_L",
    "HITWEAK_OPS1_R", "HITWEAK_OPS1_L",
    "FREEZE_OPS1_R", "FREEZE_OPS1_L",
    "HITSTRONG_OPS2_R", "HITSTRONG_OPS2_L",
    "HITMIDDLE_OPS2_R", "HITMIDDLE_OPS2_L",
    "HITWEAK_OPS2_R", "HITWEAK_OPS2_L",
    "FREEZE_OPS2_R", "FREEZE_OPS2_L",
    "Center_Guard", "Center_Tight_Guard", "Center_High_Guard",
    "Right_Guard", "Right_Tight_Guard", "Right_High_Guard",
    "Left_Guard", "Left_Tight_Guard", "Left_High_Guard",
    "Shot_Guard_L", "Shot_Guard_R",
    "Shot_Tight_Guard_L", "Shot_Tight_Guard_R",
    "Tee_Shot_L", "Tee_Shot_R",
    "Short_Tee_Shot_L", "Short_Tee_Shot_R",
    "Long_Tee_Shot_L", "Long_Tee_Shot_R",
    "Right_Side_Shot1_L", "Right_Side_Shot1_R",
    "Right_Side_Shot2_L", "Right_Side_Shot2_R",
    "Left_Side_Shot1_L", "Left_Side_Shot1_R",
    "Left_Side_Shot2_L", "Left_Side_Shot2_R",
    "Come_Around_L", "Come_Around_R",
    "Come_Around_OPS_L", "Come_Around_OPS_R",
    "Center_Freeze_L", "Center_Freeze_R",
    "Corner_Freeze_L", "Corner_Freeze_R",
    "Center_Freeze_OPS_L", "Center_Freeze_OPS_R",
    "Corner_Freeze_OPS_L", "Corner_Freeze_OPS_R",
    "Split_Shot_L", "Split_Shot_R",
    "Split_Tick_Shot_L", "Split_Tick_Shot_R",
    "Tick_Shot_L", "Tick_Shot_R",
    "Raise_Shot_L", "Raise_Shot_R",
    "Hit_And_Stay_L", "Hit_And_Stay_R",
    "RunBack_L", "RunBack_R",
    "RunBack_COL_L", "RunBack_COL_R",
    "Stone_Guard_L", "Stone_Guard_R",
    "Hit_And_Stay_COL_L", "Hit_And_Stay_COL_R",
    "Raise_Shot_OPS_L", "Raise_Shot_OPS_R",
    "Tee_Line_Shot_OPS_L", "Tee_Line_Shot_OPS_R",
};

// The fixed size rejects a surplus name at compile time, but a forgotten one compiles and leaves
// an empty name at the end, with later names shifted down by one.
constexpr std::string_view EndPlanStr[END_PLAN_COUNT] = {
    "",
    "FORCE_1_AGG", "FORCE_1_CON",
    "STEAL_AGG", "STEAL_CON",
    "PREVENT_MULTI",
    "SCORE_2_AGG", "SCORE_2_CON", "SCORE_3_MORE",
    "BLANK",
    "PREVENT_STEAL",
};
// clang-format on

std::string_view killerKindName(int kind) { return kind >= 0 && kind < KILLER_KIND_COUNT ? KillerStr[kind] : ""; }

// The range test runs before the indexing, so -1 or 11 reads nothing and gives the empty name.
// Plan 0 gives the same result, so a caller cannot tell no plan from a bad number. The views refer
// to string literals and stay valid for the whole run.
std::string_view endPlanName(int plan) { return plan >= 0 && plan < END_PLAN_COUNT ? EndPlanStr[plan] : ""; }

}  // namespace Pebblon
