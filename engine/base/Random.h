#pragma once
// The one engine-wide random generator (xoshiro128** seeded through splitmix64), so a seed
// gives the same sequence on every platform and library version. Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/base/Assert.h"

namespace qe {

class Random {
 public:
  static void seed(uint64_t s);
  // Raw 32 random bits.
  static uint32_t next();
  // Uniform in [0, 1).
  static float rand01();
  // Uniform in [-1, 1).
  static float randMinus1_1();
  // Uniform integer in [lo, hi], both ends included; lo > hi is swapped.
  static int randInt(int lo, int hi);
  // A random element; the container must not be empty (asserted).
  template <class C>
  static auto& pick(C& c) {
    QE_ASSERT(!c.empty(), "Random::pick from an empty container");
    return c[static_cast<size_t>(randInt(0, static_cast<int>(c.size()) - 1))];
  }
  template <class C>
  static const auto& pick(const C& c) {
    QE_ASSERT(!c.empty(), "Random::pick from an empty container");
    return c[static_cast<size_t>(randInt(0, static_cast<int>(c.size()) - 1))];
  }

  struct State { uint32_t s[4]; };
  static State getState();
  static void setState(const State& st);
};

}  // namespace qe
