#include "search/search_context.h"

#include <cassert>

namespace Pebblon::Brumo {

std::unique_ptr<SearchContext> SearchContext::create(const EvalTables& eval,
                                                     const FastSimulator::ClassicTables& classic) {
    std::unique_ptr<SearchTables> tables = SearchTables::reserve();
    if (!tables) return nullptr;
    return std::make_unique<SearchContext>(std::move(tables), eval, classic);
}

// The one place where the game's profile picks the ice its boards play.
void SearchContext::playGame(const GameProfile& profile, const Fcv1NoiseSettings& fcv1Noise) {
    rules = profile.rules;
    model = profile.model;
    switch (profile.model) {
        case MotionModel::Classic:
            // The classic ice plays the old servers' rule and lines only.
            assert(profile.rules.protection == ProtectionRule::OpponentGuards);
            boardIce_ = &classicIce;
            return;
        case MotionModel::Fcv1:
            if (!fcv1) fcv1 = std::make_unique<Fcv1Model>();
            fcv1->noise = fcv1Noise;
            fcv1->removal = profile.rules.removal;
            boardIce_ = fcv1.get();
            return;
    }
}

}  // namespace Pebblon::Brumo
