/*
 * Checks the Random generator for repeatable sequences, for saving and restoring its state, and
 * for the range and spread of its draws. The state sits behind static functions and carries over
 * from call to call, so each test seeds it before drawing.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "engine/base/Random.h"

using qe::Random;

TEST(RandomTest, ASeedGivesTheSameSequenceAndTheStateCanBeSavedAndPutBack) {
  Random::seed(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 64; ++i) first.push_back(Random::next());
  Random::seed(42);
  // Skips 32 draws before taking the state, so the next draw is first[32], both in the loop below
  // and after setState.
  const Random::State mid = [] { for (int i = 0; i < 32; ++i) Random::next(); return Random::getState(); }();
  std::vector<uint32_t> again(first.begin(), first.begin() + 32);
  for (int i = 0; i < 32; ++i) again.push_back(Random::next());
  EXPECT_EQ(again, first);
  Random::setState(mid);
  EXPECT_EQ(Random::next(), first[32]);
  Random::seed(43);
  EXPECT_NE(Random::next(), first[0]);
}

// Both ends of an integer range come up, nothing outside it, swapped bounds mean the same
// range; the float draws stay inside their half-open ranges and spread over them.
TEST(RandomTest, DrawsCoverTheirRangesAndNothingElse) {
  Random::seed(7);
  const struct { int lo, hi; } ranges[] = {{0, 1}, {-3, 3}, {5, 5}, {10, 2}, {INT_MIN, INT_MAX}, {0, 11}};
  for (const auto& r : ranges) {
    const int lo = std::min(r.lo, r.hi), hi = std::max(r.lo, r.hi);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 4000; ++i) {
      int v = Random::randInt(r.lo, r.hi);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      sawLo |= v == lo;
      sawHi |= v == hi;
    }
    // The ends of INT_MIN..INT_MAX cannot be expected in 4000 draws. The width is taken as long
    // long because it would overflow an int.
    if (static_cast<long long>(hi) - lo < 100) {
      EXPECT_TRUE(sawLo && sawHi) << r.lo << ".." << r.hi;
    }
  }
  std::array<int, 10> bins01{}, bins11{};
  for (int i = 0; i < 20000; ++i) {
    float a = Random::rand01(), b = Random::randMinus1_1();
    ASSERT_GE(a, 0.f);
    ASSERT_LT(a, 1.f);
    ASSERT_GE(b, -1.f);
    ASSERT_LT(b, 1.f);
    ++bins01[static_cast<size_t>(a * 10)];
    ++bins11[static_cast<size_t>((b + 1) * 5)];
  }
  for (int i = 0; i < 10; ++i) {
    // 20000 draws over ten bins average 2000; 250 is about six standard deviations.
    EXPECT_NEAR(bins01[i], 2000, 250) << "bin " << i;
    EXPECT_NEAR(bins11[i], 2000, 250) << "bin " << i;
  }
  const std::vector<int> items{4, 8, 15};
  std::array<int, 3> picked{};
  for (int i = 0; i < 300; ++i) {
    const int& p = Random::pick(items);
    // The picked index comes from the address, which works because pick returns a reference into
    // items.
    ++picked[static_cast<size_t>(&p - items.data())];
  }
  for (int n : picked) EXPECT_GT(n, 50);
}
