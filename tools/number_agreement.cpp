// Prints digests of numberText and the number scanner over a large sample, so that two builds
// (the native one and the web one, whose C++ library lacks the floating-point charconv) can be
// compared: every test vector, and millions of random finite floats and decimal strings.
//   number_agreement VECTORS.txt [COUNT] [--dump]
// With --dump every answer is printed instead, to find where two builds part.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/values/number_format.h"
#include "console/values/number_scan.h"

namespace {

// FNV-1a, 64 bits: the same digest on any platform for the same text.
class Digest {
 public:
  void add(const std::string& line) {
    for (const char c : line) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3ULL;
    }
    hash_ ^= '\n';
    hash_ *= 0x100000001b3ULL;
    ++count_;
  }
  std::uint64_t hash() const { return hash_; }
  std::uint64_t count() const { return count_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
  std::uint64_t count_ = 0;
};

// splitmix64: a fixed, portable sequence.
class Sequence {
 public:
  std::uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_ = 12;
};

std::string hex64(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string scanLine(const std::string& text) {
  const console::NumberScan scan = console::scanNumberField(text, 0);
  std::uint64_t bits;
  std::memcpy(&bits, &scan.value, sizeof bits);
  return text + " " + hex64(bits) + " " + std::to_string(scan.end) + " " +
         std::to_string(static_cast<int>(scan.failure)) + (scan.plainInteger ? "p" : "-") +
         (scan.fitsInt16 ? "s" : "-") + (scan.fitsInt32 ? "l" : "-");
}

std::string textLine(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return hex64(bits) + " " + console::numberText(value);
}

struct Report {
  const char* name;
  Digest digest;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s VECTORS.txt [COUNT] [--dump]\n", argv[0]);
    return 2;
  }
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3000000;
  const bool dump = argc > 3 && std::strcmp(argv[3], "--dump") == 0;
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }

  Report reports[] = {
      {"vector-scans", {}}, {"vector-texts", {}}, {"random-texts", {}}, {"random-scans", {}}};
  auto add = [&](Report& report, const std::string& line) {
    if (dump) std::printf("%s %s\n", report.name, line.c_str());
    report.digest.add(line);
  };

  // Each vector scanned, and the text of its value as a Single (what a number field shows).
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string f64, f32, text;
    if (!(fields >> f64 >> f32 >> text)) continue;
    add(reports[0], scanLine(text));
    const double value = console::scanNumberField(text, 0).value;
    if (std::isfinite(static_cast<float>(value))) {
      add(reports[1], textLine(static_cast<float>(value)));
    }
  }

  // Random finite floats, uniform over the bit patterns, and the scanner fed their texts.
  Sequence sequence;
  for (long made = 0; made < count;) {
    const auto bits = static_cast<std::uint32_t>(sequence.next());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    ++made;
    add(reports[2], textLine(value));
    if (made % 4 == 0) add(reports[3], scanLine(console::numberText(value)));
  }
  // Random decimal strings of 16 to 18 digits and wide exponents: the slow path of the scanner.
  for (long made = 0; made < count / 4; ++made) {
    const std::uint64_t r = sequence.next();
    const int digits = 16 + static_cast<int>(r % 3);
    std::string text = std::to_string(1 + (r >> 8) % 9);
    for (int k = 1; k < digits; ++k) text += static_cast<char>('0' + sequence.next() % 10);
    const int exponent = static_cast<int>(sequence.next() % 700) - 360;
    text += "E" + std::to_string(exponent);
    add(reports[3], scanLine(text));
  }

  if (!dump) {
    for (const Report& report : reports) {
      std::printf("%s %llu %s\n", report.name,
                  static_cast<unsigned long long>(report.digest.count()),
                  hex64(report.digest.hash()).c_str());
    }
  }
  return 0;
}
