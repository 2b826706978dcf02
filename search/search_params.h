// Every tunable of the search in one record, with its unit and meaning.
// The values are those the player plays with; changing one changes the
// search's behaviour (and the bench signature).
#pragma once

#include <cstdint>

namespace Pebblon::Brumo {

struct SearchParams {
    // Choosing among the root cells (three or more cells; two alternate).
    struct RootSelection {
        float freshCellVisits = 16.0f;          // decayed visits below which a cell is tried before any bound
        double freshCellBase = 65536.0;         // score of a fresh cell, less its whole visits
        uint64_t freshTieMask = 63;             // random low bits breaking ties between fresh cells
        double explorationExponent = 5.0;       // exploration weight e^(exponent - fade * visits) ...
        double explorationFadePerVisit = 0.07;  // ... falling with the visits of the cell's best quarter
        double floorScore = -99.0;              // below every score a root cell can have
    } root;

    // Choosing a quarter of a divided shot-space cell (UCB1 on decayed counts).
    struct CellSelection {
        double exploration = 2.5;            // weight of the confidence term
        float exploredVisits = 3.0f;         // more decayed visits than this: ranked by the bound
        double unexploredBase = 1000000.0;   // score of an unexplored quarter ...
        double unexploredPerVisit = 8192.0;  // ... less this per visit
        uint64_t tieBreakMask = 0x3FF;       // random low bits breaking ties between unexplored quarters
        double floorScore = -9999.0;         // below every score a quarter can have
    } cell;

    // Choosing a named candidate at a position node (UCB1 on plain counts).
    struct NodeSelection {
        double exploration = 0.25;           // weight of the confidence term
        float exploredVisits = 4.0f;         // more visits than this: ranked by the bound
        float unexploredBase = 1000000.0f;   // score of an unexplored candidate ...
        float unexploredPerVisit = 8192.0f;  // ... less this per visit
        uint64_t tieBreakMask = 0x3FF;       // random low bits breaking ties between unexplored candidates
    } node;

    // What a quarter of a shot-space cell holds before its first result:
    // these visits, a value sum of 0 and this square sum. The cell's total
    // starts at the four quarters' visits, which also marks a record
    // without results.
    struct CellPrior {
        float visits = 1.0f;
        float squareSum = 0.25f;  // end-reward units squared
    } prior;

    // Results of a divided cell fade so that they follow the deepening
    // search below them.
    struct CellDecay {
        double slot = 0.995;                // per result, on a quarter's statistics
        double total = 0.9987476493904754;  // per result, on the cell's total: 0.995^(1/4)
    } decay;

    // Growing the two spaces where results accumulate.
    struct Division {
        int budget = 1023;               // most nested division records one playout may descend
        int minDividedLevel = 3;         // cells below this level are only sampled
        float divideAfterVisits = 8.0f;  // decayed visits a quarter needs before it is divided
        double refineAfterVisits = 4.0;  // visits a position node needs before a finer node takes over
        int finestRefinedLevel = 4;      // refinement creates nodes down to this hash level
        float seedShare = 0.33333334f;   // share of the coarser node's statistics a finer node starts with
    } division;

    // The length of one playout.
    struct PlayoutDepth {
        int rootTreeLevels = 3;  // position nodes a playout from the root's shot space passes through
                                 // before the fixed policy plays the rest of the end
        // Shots one playout may throw at most, from the root's shot space and
        // from a position node. An end has 16 shots: the budget only bounds a
        // board handed in corrupt.
        int rootShotBudget = 1024;
        int nodeShotBudget = 1023;
    } depth;

    // Ending a decision's search.
    struct Reply {
        uint64_t lateWorkerGraceMs = 10;  // ms past its budget the reply waits for the last workers' playouts
    } reply;

    // Valuing a playout.
    struct Playout {
        double earlyDecisionBonus = 0.004;  // end-reward units per shot still to come when a cut-off decides the game
        // Stone bias of root playouts, end-reward units per stone: colour 1's
        // stones in the house, colour 1's in play, colour 0's in play, and at
        // the last shots a credit per colour-1 stone in the house.
        double biasOpponentInHouse = 0.13;
        double biasOpponentInPlay = 0.08;
        double biasOwnInPlay = 0.03;
        double biasLateOpponentInHouseCredit = 0.03;
        int biasLateShotsLeft = 2;          // the late form of the bias from this many shots left down
        double policyHitExtraM = 5.0;       // metres the policy's hit runs past its target stone
        double policyHitAimOffsetM = 0.01;  // metres in front of the target stone's centre it aims
    } playout;
};

inline constexpr SearchParams SEARCH_PARAMS{};

}  // namespace Pebblon::Brumo
