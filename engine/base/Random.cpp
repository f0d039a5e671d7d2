#include "engine/base/Random.h"

namespace qe {
namespace {

// xoshiro128**: small state, good statistics, arithmetic defined to the bit, so a seed gives
// the same numbers everywhere.
Random::State gState = {{0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x1234567u}};

inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::seed(uint64_t s) {
  uint64_t a = splitmix64(s), b = splitmix64(s);
  gState.s[0] = static_cast<uint32_t>(a);
  gState.s[1] = static_cast<uint32_t>(a >> 32);
  gState.s[2] = static_cast<uint32_t>(b);
  gState.s[3] = static_cast<uint32_t>(b >> 32);
  if ((gState.s[0] | gState.s[1] | gState.s[2] | gState.s[3]) == 0) gState.s[0] = 1;
}

uint32_t Random::next() {
  uint32_t* s = gState.s;
  const uint32_t result = rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

float Random::rand01() {
  // 24 bits: every value is exactly representable and strictly below 1.
  return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

float Random::randMinus1_1() { return rand01() * 2.0f - 1.0f; }

int Random::randInt(int lo, int hi) {
  if (lo > hi) { int t = lo; lo = hi; hi = t; }
  uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  // Rejection keeps the draw unbiased for ranges that do not divide 2^32.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
  uint64_t r;
  do { r = next(); } while (r >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(r % range));
}

Random::State Random::getState() { return gState; }
void Random::setState(const State& st) { gState = st; }

}  // namespace qe
