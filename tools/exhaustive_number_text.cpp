// Compares numberText with a second, independent conversion for every finite float.
//
// The second conversion takes its 16 digits from the C library's printf("%.15e") instead of
// to_chars and does the 7-digit step and the layout with integer arithmetic. It also lists
// the values for which the 16-digit step decides the text, that is where the exact value
// rounded straight to 7 digits would give another text; those make good unit test cases.
//
// Usage: exhaustive_number_text [threads]

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/values/number_format.h"

namespace {

// Appends the decimal digits of `number`, which is not 0.
char* putDigits(char* p, std::uint64_t number) {
  char reversed[20];
  int n = 0;
  for (; number != 0; number /= 10) reversed[n++] = static_cast<char>('0' + number % 10);
  while (n > 0) *p++ = reversed[--n];
  return p;
}

// The wide form: "d.ddddddddddddddde[+-]XX".
void wideForm(char (&wide)[40], float value) {
  std::snprintf(wide, sizeof wide, "%.15e", std::fabs(static_cast<double>(value)));
}

std::string expectedText(float value, const char* wide) {
  char out[32];
  char* p = out;
  *p++ = value < 0 ? '-' : ' ';
  if (value == 0) {
    *p++ = '0';
    return std::string(out, p);
  }
  std::uint64_t sixteen = static_cast<std::uint64_t>(wide[0] - '0');
  for (int i = 2; i < 17; ++i) sixteen = sixteen * 10 + static_cast<std::uint64_t>(wide[i] - '0');
  int exponent = std::atoi(wide + 18);

  std::uint64_t seven = sixteen / 1000000000;
  if (sixteen / 100000000 % 10 >= 5) seven += 1;
  if (seven == 10000000) {
    seven = 1000000;
    exponent += 1;
  }
  int n = 7;
  while (seven % 10 == 0) {
    seven /= 10;
    --n;
  }
  const int scale = exponent - n + 1;
  char digits[8];
  putDigits(digits, seven);

  if (scale >= -7 && exponent < 7) {
    const int whole = exponent + 1;
    if (whole <= 0) {
      *p++ = '.';
      for (int i = 0; i < -whole; ++i) *p++ = '0';
      std::memcpy(p, digits, static_cast<std::size_t>(n));
      p += n;
    } else {
      for (int i = 0; i < std::max(n, whole); ++i) {
        if (i == whole) *p++ = '.';
        *p++ = i < n ? digits[i] : '0';
      }
    }
  } else {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, static_cast<std::size_t>(n - 1));
      p += n - 1;
    }
    p += std::snprintf(p, 8, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  return std::string(out, p);
}

// True when the 16-digit form shows a 5 in the 8th place only thanks to its own rounding.
bool wideRoundingDecides(float value, const char* wide) {
  if (wide[8] != '5' || std::strncmp(wide + 9, "00000000", 8) != 0) return false;
  char exact[80];
  std::snprintf(exact, sizeof exact, "%.60e", std::fabs(static_cast<double>(value)));
  return exact[8] == '4';
}

struct Shared {
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex mutex;
  std::vector<std::string> examples;   // first mismatches
  std::vector<std::uint32_t> decided;  // values where the 16-digit step decides
};

constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
constexpr std::uint64_t kAll = std::uint64_t{1} << 32;

void work(Shared& shared) {
  std::uint64_t checked = 0;
  for (;;) {
    const std::uint64_t start = shared.nextChunk.fetch_add(kChunk);
    if (start >= kAll) break;
    for (std::uint64_t bits = start; bits < start + kChunk; ++bits) {
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
      if (!std::isfinite(value)) continue;
      ++checked;
      char text[console::kNumberTextSize];
      const std::size_t length = console::numberTextTo(text, value);
      char wide[40];
      wideForm(wide, value);
      const std::string expected = expectedText(value, wide);
      const bool same =
          expected.size() == length && std::memcmp(text, expected.data(), length) == 0;
      const bool decided = wideRoundingDecides(value, wide);
      if (same && !decided) continue;
      std::lock_guard lock(shared.mutex);
      if (decided) shared.decided.push_back(static_cast<std::uint32_t>(bits));
      if (!same && shared.mismatches.fetch_add(1) < 20) {
        char line[96];
        std::snprintf(line, sizeof line, "0x%08x: \"%.*s\", expected \"%s\"",
                      static_cast<unsigned>(bits), static_cast<int>(length), text,
                      expected.c_str());
        shared.examples.push_back(line);
      }
    }
  }
  shared.checked += checked;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::thread::hardware_concurrency();
  if (argc > 1) threads = static_cast<unsigned>(std::atoi(argv[1]));
  if (threads == 0) threads = 1;

  const auto started = std::chrono::steady_clock::now();
  Shared shared;
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work, std::ref(shared));
  for (auto& thread : pool) thread.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

  std::sort(shared.decided.begin(), shared.decided.end());
  for (const auto& example : shared.examples) std::printf("mismatch %s\n", example.c_str());
  for (std::uint32_t bits : shared.decided) {
    std::printf("16-digit step decides: 0x%08x %.17g \"%s\"\n", bits,
                static_cast<double>(std::bit_cast<float>(bits)),
                console::numberText(std::bit_cast<float>(bits)).c_str());
  }
  std::printf("values where the 16-digit step decides the text: %zu\n", shared.decided.size());
  std::printf("checked %llu finite floats with %u threads in %.1f s: %llu mismatches\n",
              static_cast<unsigned long long>(shared.checked.load()), threads, took.count(),
              static_cast<unsigned long long>(shared.mismatches.load()));
  return shared.mismatches == 0 ? 0 : 1;
}
