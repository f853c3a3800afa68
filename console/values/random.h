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

// A pick: the whole part of (random * n), n a small whole number. The product is formed in
// binary64, where it is exact (at most 28 significant bits); rounded to a Single first it could
// reach the next whole number.
inline int pick(RandomSource& random, int n) {
  return static_cast<int>(wholePart(static_cast<double>(random.next()) * n));
}

}  // namespace console
