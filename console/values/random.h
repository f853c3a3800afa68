#pragma once
// The one pseudo-random source of a run, and the pick the drills make from it.

#include <cstdint>

#include "console/values/single.h"

namespace console {

class RandomSource {
 public:
  float next();
  void seed(double value);
  void seedFromClock();
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 327680;
};

// A pick: the whole part of (random * n), formed exactly in binary64. For a positive n the
// product is never negative, so truncating it gives its whole part.
inline int pick(RandomSource& random, int n) {
  return static_cast<int>(static_cast<double>(random.next()) * n);
}

}  // namespace console
