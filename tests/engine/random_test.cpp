// The process-wide generator: the draws of std::mt19937, and a state that reads back in any build.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Random, DrawsWhatTheStandardTwisterDrawsAndItsStateReadsBack) {
    for (uint32_t seed : {0u, 1u, 5489u, 4294967295u}) {
        SCOPED_TRACE(seed);
        engine::random::seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)  // past three regenerations of the state
            ASSERT_EQ(engine::random::next(), static_cast<int32_t>(reference() >> 1)) << "draw " << i;

        const std::vector<uint32_t> state = engine::random::saveState();
        ASSERT_EQ(state.size(), 625u);  // the words, then the index of the next: the form records keep
        std::vector<int32_t> ahead;
        for (int i = 0; i < 700; ++i)
            ahead.push_back(engine::random::next());
        ASSERT_TRUE(engine::random::restoreState(state));
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(engine::random::next(), ahead[static_cast<size_t>(i)])
                << "draw " << i << " after restoring";
    }
}

TEST(Random, WordsThatAreNoStateAreRefusedAndChangeNothing) {
    engine::random::seed(7);
    const std::vector<uint32_t> state = engine::random::saveState();
    EXPECT_EQ(state.front(), 7u);
    EXPECT_EQ(state.back(), 624u);  // freshly seeded: the words are made at the first draw
    std::vector<uint32_t> shortState(state.begin(), state.end() - 1), pastTheEnd = state;
    pastTheEnd.back() = 625;
    for (const std::vector<uint32_t>& bad : {std::vector<uint32_t>{}, shortState, pastTheEnd}) {
        EXPECT_FALSE(engine::random::restoreState(bad));
        EXPECT_EQ(engine::random::saveState(), state);
    }
}

}  // namespace
