// The pair cache walks the broad phase's pairs in Bullet's deterministic order while keeping that
// order up to date as pairs come and go: the walk must match Bullet's own cache's, which sorts
// afresh each time, after any mix of additions and removals.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/internal/bullet_support.h"

namespace {

using Walk = std::vector<std::pair<int, int>>;

struct Recorder : btOverlapCallback {
    Walk walk;
    bool processOverlap(btBroadphasePair& pair) override {
        walk.emplace_back(pair.m_pProxy0->m_uniqueId, pair.m_pProxy1->m_uniqueId);
        return false;
    }
};

Walk WalkOf(btHashedOverlappingPairCache& cache) {
    btDispatcherInfo info;
    info.m_deterministicOverlappingPairs = true;
    Recorder r;
    cache.processAllOverlappingPairs(&r, nullptr, info);
    return r.walk;
}

TEST(PhysicsPairOrder, TheKeptOrderIsBulletsOrderAfterAnyAdditionsAndRemovals) {
    std::vector<std::unique_ptr<btBroadphaseProxy>> proxies;
    for (int i = 0; i < 40; ++i) {
        auto p = std::make_unique<btBroadphaseProxy>(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, 1, -1);
        // Ids not in creation order, as after proxies left and came back.
        p->m_uniqueId = (i * 17) % 41 + 1;
        proxies.push_back(std::move(p));
    }
    engine::detail::PairCache ours;
    btHashedOverlappingPairCache bullets;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, int(proxies.size()) - 1);
    for (int round = 0; round < 60; ++round) {
        // A burst of changes, then a walk (some rounds only add or only remove; some re-add or
        // remove what is already there or absent).
        const int changes = round % 7;
        for (int c = 0; c < changes * 4; ++c) {
            btBroadphaseProxy* a = proxies[size_t(pick(random))].get();
            btBroadphaseProxy* b = proxies[size_t(pick(random))].get();
            if (a == b) continue;
            const bool add = round % 3 == 0 || (round % 3 == 1 && c % 2 == 0);
            if (add) {
                ours.addOverlappingPair(a, b);
                bullets.addOverlappingPair(a, b);
            } else {
                ours.removeOverlappingPair(a, b, nullptr);
                bullets.removeOverlappingPair(a, b, nullptr);
            }
        }
        // Every pair of one proxy leaves at once now and then, as when its object leaves.
        if (round % 10 == 9) {
            btBroadphaseProxy* gone = proxies[size_t(pick(random))].get();
            ours.removeOverlappingPairsContainingProxy(gone, nullptr);
            bullets.removeOverlappingPairsContainingProxy(gone, nullptr);
        }
        const Walk expected = WalkOf(bullets);
        ASSERT_EQ(WalkOf(ours), expected) << "round " << round;
        if (round == 30) {
            ASSERT_GT(expected.size(), 20u);  // the lists did get busy
        }
    }
}

}  // namespace
