#include "search/player.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "eval/eval_tables.h"
#include "search/player_budget.h"
#include "search/player_candidates.h"
#include "search/search_params.h"

namespace Pebblon::Brumo {

namespace {
constexpr uint64_t LATE_WORKER_GRACE_MS = SEARCH_PARAMS.reply.lateWorkerGraceMs;
constexpr uint64_t LONGEST_TIMED_WAIT_MS = 24ull * 3600 * 1000;
}  // namespace

MoveDecision::MoveDecision(SearchContext& search, PlanBitSource planBits, SearchSettings settings)
    : search_(search), planBits_(std::move(planBits)), settings_(settings) {}

void MoveDecision::setUpBoard(const DecisionInput& in, ThinkBoard* b) {
    setUpBoardHeader(in, b, search_.rules, &search_.boardIce());
    // The program's first shot of an end is the end's first or second
    // delivery; its later shots keep the plans chosen then.
    const int delivery = in.shot - search_.rules.firstShot;
    if (delivery == 0 || delivery == 1) {
        const EndPlans plans = chooseEndPlans(b->ownColour, b->endsLeft, b->scoreDiff, planBits_);
        endPlan_ = plans.own;
        opponentPlan_ = plans.opponent;
    }
    b->endPlan = endPlan_;
    b->opponentPlan = opponentPlan_;
    placeReceivedStones(in.stone, b);
}

int MoveDecision::decide(const DecisionInput& in, MoveXY* result) {
    finishSearch();
    setUpBoard(in, &board_);
    report_ = DecisionReport{};
    // The end plan steers the candidates of the first half of an end only.
    if (board_.shotsLeft > LATE_END_SHOTS_LEFT) report_.endPlan = board_.endPlan;

    std::fill(std::begin(codes_), std::end(codes_), KillerMove{});
    const int n = std::clamp(pushKillerRoot(codes_, board_), 0, ROOT_CANDIDATE_CAPACITY);

    // The shot as the board reads it (a malformed one clamped into the end).
    const int shot = search_.rules.lastShot() - board_.shotsLeft;
    const std::optional<uint64_t> budget =
        settings_.fixedBudgetMs
            ? settings_.fixedBudgetMs
            : thinkingBudgetMs(in.timeLeftMs, shot, in.end, in.numEnds, settings_.budgetCeilingMs, search_.rules);

    const int now = settings_.searchEveryPosition ? -1 : immediateCandidate(codes_, n, board_.shotsLeft);
    if (now >= 0) {
        *result = immediateShot(board_, codes_[now]);
        return 1;
    }
    if (!budget) {
        *result = unsearchedShot(board_, codes_, n);
        return 0;
    }

    // Worker 0's tools are free here: no worker runs yet.
    DSFMT& workerZeroRng = search_.thread_tools[0].dsfmt;
    const RootChildren children = addRootChildren(&root_, board_, codes_, n, &workerZeroRng);
    if (root_.childCount == 0) {
        *result = fallbackTeeDraw(*board_.ice);
        return 0;
    }

    budgetMs_ = *budget;
    root_.timeLimitMs = budgetMs_;
    root_.playoutLimit = settings_.playoutLimit;
    prepareEndReward(search_.eval, search_.dTmpEndReward, board_.shotsLeft, board_.endsLeft, board_.scoreDiff,
                     board_.ownColour);

    replyRng_ = workerZeroRng;
    runWorkers();

    const int chosen = chooseRootChild(root_);
    const MoveXY cell = root_.cells[chosen].dive_largest();
    // Grid cells have no code: they are reported as kind 0.
    report_.searched =
        DecisionReport::Search{chosen < children.candidates ? codes_[chosen].kind() : Kind::PASS,
                               root_.playouts.load(std::memory_order_relaxed), rootChildMean(root_, chosen)};

    // A stopped worker 0 no longer draws from its generator; a running one
    // still may, so the reply then draws from the copy taken before it began.
    *result = cell.genNR(crew_.finished(0) ? &workerZeroRng : &replyRng_);
    return 0;
}

void MoveDecision::runWorkers() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    crew_.start(settings_.workers, [this](int k) {
        FastSimulator::NoiseEngine& noise = search_.thread_tools[k].shots.noise;
        if (settings_.noiseSeedBase) FastSimulator::seedNoiseEngine(noise, *settings_.noiseSeedBase + k);
        else noise = FastSimulator::noiseEngineFromDevice();
        if (settings_.workerPrologue) settings_.workerPrologue(k);
        mc_thread(k, &root_, static_cast<const ThinkBoard*>(&board_), &search_);
    });
    // A fixed amount of work is waited for in full: that is what it measures.
    // Budgets beyond a day are waited for in full too, which keeps the
    // deadline arithmetic far from overflow.
    std::optional<Clock::time_point> replyDue;
    if (root_.playoutLimit == 0 && root_.timeLimitMs < LONGEST_TIMED_WAIT_MS)
        replyDue = start + std::chrono::milliseconds(root_.timeLimitMs + LATE_WORKER_GRACE_MS);
    if (crew_.awaitAll(replyDue)) {
        crew_.joinAll();
        return;
    }
    // The late workers see the flag after their current playout; they are
    // joined before the next decision or table reset.
    root_.stop.store(1, std::memory_order_seq_cst);
}

}  // namespace Pebblon::Brumo
