#pragma once
// In-place list shuffle over one generator shared by every call.

#include <utility>

#include "engine/core/random.h"

class ShuffleEx {
public:
    /// Shuffles `list` (anything with size() and operator[], such as std::vector) in place with the
    /// shared generator. Lists of 0 or 1 items are left alone and draw no numbers.
    template <class List> static void Shuffle(List& list) {
        Shuffle(list, [](int n) { return rng().Range(0, n); });
    }

    /// Fisher-Yates from the end: each position from the last down to the second is swapped with
    /// a position at or before it (possibly itself) chosen by `next(n)`, which must return an
    /// integer in [0, n). A list of n items calls `next` n - 1 times, with n, n - 1, ..., 2.
    template <class List, class Next> static void Shuffle(List& list, Next&& next) {
        int n = int(list.size());
        while (n > 1) {
            const int k = next(n);
            typename List::value_type value = std::move(list[k]);
            n = n - 1;
            list[k] = std::move(list[n]);
            list[n] = std::move(value);
        }
    }

    /// Restarts the shared generator from `seed`, so that a run (or a test) can repeat its shuffles.
    static void Reseed(int seed) { rng().InitState(seed); }

private:
    /// Created with the generator's default seed the first time a shuffle needs it.
    static engine::Random& rng();
};
