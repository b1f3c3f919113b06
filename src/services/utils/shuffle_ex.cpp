/*
 * Holds the one generator behind the shared shuffles, built on first use.
 */
#include "services/utils/shuffle_ex.h"

engine::Random& ShuffleEx::rng() {
    static engine::Random generator;
    return generator;
}
