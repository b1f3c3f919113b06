// Tweens started while a level plays reuse pooled storage: no heap allocation once warm.

#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "test_world.h"

using namespace engine;

TEST(TweenPool, TweensStartedAgainOnceWarmDoNotAllocate) {
    TestWorld tw;
    Tweens& tweens = tw.World().Get<Tweens>();
    SceneObject& piece = tw.Create("piece");
    const Ref<Transform> target = &piece.GetTransform();
    float alpha = 1;
    Color colour{1, 1, 1, 1};
    int destroyed = 0, blinked = 0;

    // The shapes the game starts on hits: a fade through weak references with a delay and a
    // later call, a blink sequence of two colour tweens, a shake.
    auto startAndFinish = [&] {
        alpha = 1;
        tweens
            .To<float>([target, &alpha] { return target ? alpha : 0.0f; },
                       [target, &alpha](float a) {
                           if (target) alpha = a;
                       },
                       0.0f, 0.3f)
            .SetDelay(0.1f)
            .SetEase(Ease::OutSine)
            .SetTarget(piece);
        tweens.DelayedCall(0.5f, [target, &destroyed] { destroyed += target ? 1 : 0; }).SetTarget(piece);
        Color* c = &colour;
        Sequence blink = tweens.CreateSequence();
        blink.Insert(0, tweens.To<Color>([c] { return *c; }, [c](Color v) { *c = v; }, Color{1, 0, 0, 1}, 0.2f))
            .Insert(0.2f, tweens.To<Color>([c] { return *c; }, [c](Color v) { *c = v; }, Color{1, 1, 1, 1}, 0.2f))
            .SetTarget(piece)
            .OnComplete([&blinked] { ++blinked; });
        ShakeLocalPosition(piece.GetTransform(), 0.3f, 0.5f);
        tw.Step(8, 0.1f);
    };
    startAndFinish();
    ASSERT_EQ(tweens.PlayingCount(), 0);

    if (!testing_support::kCountingAllocations) GTEST_SKIP() << "allocations are not counted in this build";
    testing_support::CountAllocations count;
    startAndFinish();
    startAndFinish();
    EXPECT_EQ(count.Count(), 0u) << "starting and finishing tweens allocates once warm";
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(blinked, 3);
    EXPECT_EQ(colour, (Color{1, 1, 1, 1}));
    EXPECT_EQ(piece.GetTransform().LocalPosition(), Vec3::zero);
}
