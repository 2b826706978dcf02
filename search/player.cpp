#include "search/player.h"

#include <algorithm>
#include <iostream>
#include <thread>
#include <utility>

#include "eval/eval_tables.h"
#include "search/player_budget.h"
#include "search/player_candidates.h"

namespace Pebblon::Brumo {

MoveDecision::MoveDecision(PlanBitSource planBits, SearchSettings settings)
    : planBits_(std::move(planBits)), settings_(settings) {}

void MoveDecision::setUpBoard(const DecisionInput& in, ThinkBoard* b) {
    setUpBoardHeader(in, b);
    // The program's first shot of an end is shot 0 or 1; its later shots
    // keep the plans chosen then.
    if (in.shot == 0 || in.shot == 1) {
        const EndPlans plans = chooseEndPlans(b->ownColour, b->endsLeft, b->scoreDiff, planBits_);
        endPlan_ = plans.own;
        opponentPlan_ = plans.opponent;
    }
    b->endPlan = endPlan_;
    b->opponentPlan = opponentPlan_;
    placeReceivedStones(in.stone, b);
}

int MoveDecision::decide(const DecisionInput& in, MoveXY* result) {
    setUpBoard(in, &board_);

    std::fill(std::begin(codes_), std::end(codes_), KillerMove{});
    const int n = std::clamp(pushKillerRoot(codes_, board_), 0, ROOT_CANDIDATE_CAPACITY);

    const int now = immediateCandidate(codes_, n, board_.shotsLeft);
    if (now >= 0) {
        *result = immediateShot(board_, codes_[now]);
        return 1;
    }

    // thread_tools[0] is free here: no worker runs yet.
    const RootChildren children = addRootChildren(&root_, board_, codes_, n, &thread_tools[0].dsfmt);
    if (root_.childCount == 0) {
        *result = fallbackTeeDraw();
        return 0;
    }

    // The shot as the board reads it (a malformed one clamped into the end).
    const int shot = 15 - board_.shotsLeft;
    budgetMs_ = settings_.fixedBudgetMs ? *settings_.fixedBudgetMs
                                        : thinkingBudgetMs(in.timeLeftMs, shot, in.end, in.numEnds);
    root_.timeLimitMs = budgetMs_;
    root_.playoutLimit = settings_.playoutLimit;
    prepareEndReward(board_.shotsLeft, board_.endsLeft, board_.scoreDiff, board_.ownColour);

    runWorkers();

    const int chosen = chooseRootChild(root_);
    const MoveXY cell = root_.cells[chosen].dive_largest();
    // Grid cells have no code: they are reported as kind 0.
    const int kind = chosen < children.candidates ? codes_[chosen].kind() : 0;
    std::cerr << "best_type:" << kind << " " << (kind < 89 ? KillerStr[kind] : std::string()) << '\n';
    std::cerr << "MCP : " << static_cast<uint32_t>(root_.playouts) << " playouts were done." << '\n';

    // Worker 0 has been joined, so its generator is the caller's again.
    *result = cell.genNR(&thread_tools[0].dsfmt);
    return 0;
}

void MoveDecision::runWorkers() {
    const int workers = std::clamp(settings_.workers, 1, WORKER_COUNT);
    std::thread threads[WORKER_COUNT];
    for (int k = 0; k < workers; ++k) {
        threads[k] = std::thread([this, k] {
            if (settings_.workerPrologue) settings_.workerPrologue(k);
            mc_thread(k, &root_, static_cast<const ThinkBoard*>(&board_));
        });
    }
    for (int k = 0; k < workers; ++k) threads[k].join();
}

}  // namespace Pebblon::Brumo
