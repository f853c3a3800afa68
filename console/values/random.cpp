#include "console/values/random.h"

#include <bit>
#include <cstring>
#include <version>

#include "console/values/clock.h"

namespace console {

namespace {

constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kStateMask = 0xFFFFFF;
constexpr float kStateScale = 1.0f / 16777216.0f;

}  // namespace

float RandomSource::next() {
  // Unsigned wrap-around is the arithmetic we want; only the low 24 bits are kept.
  state_ = (state_ * kMultiplier + kIncrement) & kStateMask;
  return static_cast<float>(state_) * kStateScale;
}

void RandomSource::seed(double value) {
#if defined(__cpp_lib_bit_cast)
  const auto bits = std::bit_cast<std::uint64_t>(value);
#else
  // libc++ before 14 has no bit_cast.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
#endif
  const auto high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const auto low = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  state_ = (state_ & 0xFF) | ((high ^ low) << 8);
}

void RandomSource::seedFromClock() {
  seed(static_cast<double>(secondsSinceMidnight()));
}

}  // namespace console
