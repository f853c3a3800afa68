/*
 * Checks the number scanner at its two entry points. scanNumberField takes a text and a start
 * position and yields value, end position, integer facts and a failure; scanLeadingNumber yields
 * just a value and a failure. A file of vectors tests rounding in bulk, then tables of hand-picked
 * texts pin the decimal, radix and suffix rules, mostly through expectValues. Doubles that must be
 * exact are compared as bit patterns. The later tests cover what surrounds the value: the integer
 * facts, the shortcut for bare digits, the start position, the end of the view, and failures.
 */
#include "console/values/number_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/values/run_failure.h"

namespace console {
namespace {

std::uint64_t bitsOf(double d) {
  return std::bit_cast<std::uint64_t>(d);
}

// What a typed number field keeps: the nearest float (ties to even), nothing past FLT_MAX.
std::optional<float> roundToFloat(double d) {
  const float f = static_cast<float>(d);
  // Only a finite double that turns infinite in the cast counts as too large. 1e39 is an ordinary
  // double but exceeds the largest float, about 3.4e38, so it gives nullopt; an infinity passed in
  // would come back as it is.
  if (std::isinf(f) && std::isfinite(d)) return std::nullopt;
  return f;
}

// Turns None into an empty optional, so a caller can use the result as a condition, compare it
// with one failure, or compare it with nullopt for success.
std::optional<ScanFailure> leadingFailure(std::string_view text) {
  const ScanFailure failure = scanLeadingNumber(text).failure;
  if (failure == ScanFailure::None) return std::nullopt;
  return failure;
}

// Keeps failure messages readable, since some cases below are texts of more than 40000 characters.
// The appended length still tells such texts apart.
std::string shown(std::string_view text) {
  constexpr std::size_t kMax = 60;
  if (text.size() <= kMax) return std::string(text);
  return std::string(text.substr(0, kMax)) + "... (" + std::to_string(text.size()) + " chars)";
}

TEST(NumberScanVectors, GiveTheNearestDoubleAndFloat) {
  std::ifstream file(RT_TESTDATA_DIR "/number-vectors/number-vectors.txt");
  if (!file) {
    const char* missing = "no number vectors in " RT_TESTDATA_DIR
                          " (the cache option RT_TESTDATA_DIR names their folder)";
    // Both macros return from the test, so the loop below never runs on an unopened file. The
    // build setting decides whether missing vectors fail the run or merely skip this test.
    if (RT_REQUIRE_TESTDATA) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

  int cases = 0;
  int mismatches = 0;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string f64, f32, text;
    // A line with fewer than three fields is passed over and not counted. Extraction stops at
    // blanks, so a vector's number text cannot contain any; blanks inside numbers are left to the
    // hand-written tables.
    if (!(fields >> f64 >> f32 >> text)) continue;
    ++cases;
    const std::uint64_t want64 = std::stoull(f64, nullptr, 16);
    std::string problem;

    // These are the bits of positive infinity, the mark for a text beyond the double range. The
    // scanner must then report Overflow instead of returning infinity, and the float column has to
    // say OVERFLOW too.
    if (want64 == 0x7FF0000000000000u) {
      if (leadingFailure(text) != ScanFailure::Overflow) problem = "expected Overflow";
      if (f32 != "OVERFLOW") problem = "bad vector line";
    } else if (leadingFailure(text)) {
      problem = "unexpected failure";
    } else {
      const double value = scanLeadingNumber(text).value;
      // The value comes from scanLeadingNumber and the end from scanNumberField, so one vector
      // exercises both. The end must be the full length: a correct value with characters left over
      // is still a mismatch.
      const NumberScan scan = scanNumberField(text, 0);
      char got[64];
      if (bitsOf(value) != want64) {
        std::snprintf(got, sizeof got, "F64 %016llX",
                      static_cast<unsigned long long>(bitsOf(value)));
        problem = got;
      } else if (scan.end != text.size()) {
        problem = "end " + std::to_string(scan.end);
      } else if (const std::optional<float> single = roundToFloat(value); !single) {
        // The double fits but the float does not, as with 1e39. That is right only if the vector
        // says so as well.
        if (f32 != "OVERFLOW") problem = "F32 OVERFLOW";
      } else {
        const auto bits32 = std::bit_cast<std::uint32_t>(*single);
        // The word has to be tested before the conversion, because std::stoul throws on text that
        // does not start with a hex digit.
        if (f32 == "OVERFLOW" || bits32 != std::stoul(f32, nullptr, 16)) {
          std::snprintf(got, sizeof got, "F32 %08X", static_cast<unsigned>(bits32));
          problem = got;
        }
      }
    }
    // The counter moves only when there is a problem, and it goes on past 20, so the final check
    // sees the true total while the log stays short.
    if (!problem.empty() && ++mismatches <= 20) {
      ADD_FAILURE() << shown(text) << ": " << problem << " (want " << f64 << " " << f32 << ")";
    }
  }
  // Without this an empty or cut-off file would pass with no mismatches.
  EXPECT_GT(cases, 10000) << "vector file not read";
  EXPECT_EQ(mismatches, 0);
}

// One text with its expected result. The end is the index of the first character the scan did not
// take, so it equals the text's length when everything was consumed.
struct ValueCase {
  std::string text;
  double value;
  std::size_t end;
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    const NumberScan scan = scanNumberField(c.text, 0);
    EXPECT_EQ(scan.failure, ScanFailure::None) << shown(c.text);
    // Bit equality: tells +0 from -0 and catches any rounding slip.
    EXPECT_EQ(bitsOf(scan.value), bitsOf(c.value))
        << shown(c.text) << " gave " << scan.value << ", want " << c.value;
    EXPECT_EQ(scan.end, c.end) << shown(c.text);
  }
}

TEST(NumberScanDecimal, IgnoresWhitespaceAmongItsCharacters) {
  // Blanks, tabs and line ends may stand between any two parts: "1 e - 2" is 1e-2 and ends at 7.
  // Once a number has digits, the blanks after it are not counted in the end, but a text of blanks
  // alone is consumed whole.
  expectValues({
      {"1 2 . 5", 12.5, 7},
      {"- 5", -5, 3},
      {"\t1\n2\r3", 123, 6},
      {"1 e - 2", 0.01, 7},
      {"  47000", 47000, 7},
      {"12 apples", 12, 2},  // trailing whitespace is left for the caller
      {"12  ", 12, 2},
      {"", 0, 0},
      {"   ", 0, 3},
  });
}

TEST(NumberScanDecimal, ReadsSignPointAndExponent) {
  // In "2 dogs" the blank is skipped and the d is taken as an exponent without digits, which
  // changes nothing: the value stays 2 and the end is 3. In "1-2" a sign after a digit cannot
  // belong to the number, so the scan stops at 1.
  expectValues({
      {"-3.5e1", -35, 6},
      {"2D2", 200, 3},
      {"2d-2", 0.02, 4},
      {"+.5", 0.5, 3},
      {"5.", 5, 2},
      {"1e", 1, 2},  // the letter is taken even without digits
      {"1E+", 1, 3},
      {"1e5e", 1e5, 3},
      {"E5", 0, 2},  // exponent without mantissa: 0, exponent read
      {"e", 0, 1},
      {"-", 0, 1},
      {".", 0, 1},
      {"2 dogs", 2, 3},  // «d» is an exponent letter
      {"1-2", 1, 1},
  });
}

TEST(NumberScanDecimal, SecondPointEndsTheNumber) {
  // What matters is whether a digit came first. ".5." stops before its second point, at 2; "-..5"
  // has no digit yet, so it takes the second point, stops at 3 and leaves the 5 unread.
  expectValues({
      {"1.2.3", 1.2, 3},
      {".5.", 0.5, 2},
      {"5..", 5, 2},
      {"..", 0, 2},  // no digit before it: consumed, the number is 0
      {". .", 0, 3},
      {"-..5", 0, 3},
  });
}

TEST(NumberScanDecimal, NeverGivesMinusZero) {
  // Zero is reached here in different ways: written zeros, missing digits, underflow and an empty
  // radix number. Only the bit comparison in expectValues can catch a stray sign, because -0.0 ==
  // 0.0 holds.
  expectValues({
      {"-0", 0.0, 2},
      {"-0.000", 0.0, 6},
      {"-E5", 0.0, 3},
      {"-.", 0.0, 2},
      {"-1e-400", 0.0, 7},
      {"-0e999999", 0.0, 9},
      {"&H-0", 0.0, 4},
      {"&-&", 0.0, 3},
  });
}

TEST(NumberScanDecimal, ExtremeMagnitudes) {
  const std::string zeros(40000, '0');
  const std::string nines(1000, '9');
  expectValues({
      {"1e-99999", 0, 8},
      {"1e-400", 0, 6},
      {"4.9406564584124654e-324", std::bit_cast<double>(std::uint64_t{1}), 23},
      {"0." + std::string(320, '0') + "5", 5e-321, 323},
      {"1.7976931348623158e308", 1.7976931348623157e308, 22},
      {"1e-" + nines, 0, 1003},
      // The exponent counts as ±32767 whatever the digits say, so these land far outside the
      // double range although their written value is ordinary.
      {"0." + zeros + "1e40300", 0, 40009},
  });

  // The largest double is about 1.79769313486231571e308 and rounding reaches infinity from about
  // 1.79769313486231581e308, so ...158e308 above still rounds down while ...159e308 overflows. The
  // last text is written as 1e-300, but with its exponent held at -32767 it counts as 1e7233.
  const std::vector<std::string> overflows = {"1e99999",
                                              "1e32767",
                                              "1e400",
                                              "1e309",
                                              "1.7976931348623159e308",
                                              "-1e400",
                                              "1" + zeros,
                                              "1e" + nines,
                                              "1" + zeros + "e-40300"};
  for (const std::string& text : overflows) {
    EXPECT_EQ(scanNumberField(text, 0).failure, ScanFailure::Overflow) << shown(text);
  }
}

// Exponents count in full up to 32767, beyond which they count as 32767: a long mantissa
// brings a large exponent back to an ordinary value.
TEST(NumberScanDecimal, TheExponentCountsUpTo32767) {
  // Worked through: tiny with e32767 is 10^(-32781 + 32767) = 1e-14. With e32768 it would be 1e-13
  // if the exponent were not capped, so the unchanged 1e-14 shows the limit. large with e-710
  // lands on 1e-310, a subnormal.
  const std::string small = "0." + std::string(100, '0') + "1";   // 1e-101
  const std::string large = "1" + std::string(400, '0');          // 1e400
  const std::string tiny = "0." + std::string(32780, '0') + "1";  // 1e-32781
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {small + "e400", 1e299},  {large + "e-400", 1},     {large + "e-710", 1e-310},
      {tiny + "e32767", 1e-14}, {tiny + "e32768", 1e-14}, {tiny + "e99999", 1e-14},
  };
  std::vector<ValueCase> values;
  for (const auto& c : cases) values.push_back({c.text, c.value, c.text.size()});
  expectValues(values);
}

TEST(NumberScanDecimal, KeepsOnlyEighteenSignificantDigits) {
  // The first text has 16 digits before the point and three after it. Eighteen are kept, ending in
  // .00, and the final 1 that would break the tie is lost. Leading zeros do not use up the
  // eighteen, as the second text shows.
  expectValues({
      // 9007199254740993 lies halfway between two doubles; the dropped 19th digit would round
      // it up to ...994, without it ties-to-even gives ...992.
      {"9007199254740993.001", 9007199254740992.0, 20},
      {"0009007199254740993.001", 9007199254740992.0, 23},
      // Same with the dropped digit before the point: 1152921504610000000 is a midpoint, the
      // full 19 digits would give 1152921504610000128.
      {"1152921504610000001", 1152921504609999872.0, 19},
      // Dropped digits before the point still give the magnitude.
      {"12345678901234567890123", 123456789012345678e5, 23},
      {"12345678901234567890123.99", 123456789012345678e5, 26},
      // Leading zeros after the point are not significant digits.
      {"0.0000009007199254740993001", 9.007199254740993e-7, 27},
  });
}

TEST(NumberScanRadix, ReadsHexAndOctal) {
  // Without a suffix, a value that fits 16 bits is read as signed 16-bit: FFFF is 65535 - 65536 =
  // -1. 10000 needs more, so it is read as signed 32-bit and stays 65536. A written minus turns
  // this off, hence -65535 for &H-FFFF. Saturated digits are all ones, so &H100000001 gives -1,
  // where wrapping would give 1. With no letter the digits are octal, and "&18" stops before the
  // 8.
  expectValues({
      {"&H1F", 31, 4},
      {"&hff", 255, 4},
      {"&HFFFF", -1, 6},
      {"&H8000", -32768, 6},
      {"&H7FFF", 32767, 6},
      {"&H10000", 65536, 7},
      {"&H-FFFF", -65535, 7},
      {"&H-8000", -32768, 7},
      {"&H+1F", 31, 5},
      {"&HFFFFFFFF", -1, 10},
      {"&H80000000", -2147483648.0, 10},
      {"&H100000001", -1, 11},  // past 32 bits the digits saturate, they do not wrap
      {"&17", 15, 3},
      {"&-17", -15, 4},
      {"&O17", 15, 4},
      {"&o17", 15, 4},
      {"&18", 1, 2},
      {"&", 0, 1},
      {"&H", 0, 2},
      {"&O", 0, 2},
      {"&HG", 0, 2},
      {"&H 1", 0, 2},  // blanks end a radix number
      {"  &H10", 16, 6},
  });
}

TEST(NumberScanSuffix, IsConsumedAndChecked) {
  // A % demands a 16-bit integer and a & a 32-bit one, while ! and # accept fractions. The suffix
  // also decides how radix digits are read: &HFFFF& is 65535, though &HFFFF alone is -1. A $ is no
  // suffix and stays unread.
  expectValues({
      {"5!", 5, 2},
      {"5#", 5, 2},
      {"1.5!", 1.5, 4},
      {"1e3#", 1000, 4},
      {"5%", 5, 2},
      {"5 %", 5, 3},
      {"5&", 5, 2},
      {"-32768%", -32768, 7},
      {"32767%", 32767, 6},
      {"-0%", 0.0, 3},
      {"2147483647&", 2147483647, 11},
      {"-2147483648&", -2147483648.0, 12},
      {"5$", 5, 1},
      {"&HFFFF&", 65535, 7},
      {"&HFFFF%", -1, 7},
      {"&H7FFFFFFF&", 2147483647, 11},
      {"&H-80000000&", -2147483648.0, 12},
      {"&H-FFFF&", -65535, 8},
      {"&HFF #", 255, 4},  // no blanks before a radix suffix
  });

  // A point or exponent is enough to fail, even when the value is whole, as in "5.0%".
  // "&H80000000&" fails because under & it means +2147483648, one past the limit. The end still
  // lies behind the suffix.
  for (const char* text :
       {"5.5%", "40000%", "5.0%", "1e1%", "32768%", "%", ".. %", "2147483648&", "-2147483649&",
        "5e0&", "&H10000%", "&H-FFFF%", "&H80000000&", "&H100000001&"}) {
    const NumberScan scan = scanNumberField(text, 0);
    EXPECT_EQ(scan.failure, ScanFailure::TypeMismatch) << text;
    EXPECT_EQ(scan.end, std::string_view(text).size()) << text;
  }
  // This text breaks both rules, being too large and not a plain integer; Overflow wins.
  EXPECT_EQ(scanNumberField("1e400%", 0).failure, ScanFailure::Overflow);
}

TEST(NumberScanFacts, DescribePlainIntegers) {
  // Plain means written as an optional sign and digits, nothing else. The two range facts depend
  // on it: 5.0 and &H10 would fit 16 bits by value, yet all three are false for them.
  struct Facts {
    const char* text;
    bool plain, int16, int32;
  };
  for (const Facts& f :
       {Facts{"123", true, true, true}, Facts{"-32768", true, true, true},
        Facts{"-40000", true, false, true}, Facts{"3000000000", true, false, false},
        Facts{"0", true, true, true}, Facts{"5.0", false, false, false},
        Facts{"1e1", false, false, false}, Facts{"&H10", false, false, false},
        Facts{"", false, false, false}, Facts{"-", false, false, false}}) {
    const NumberScan scan = scanNumberField(f.text, 0);
    EXPECT_EQ(scan.plainInteger, f.plain) << f.text;
    EXPECT_EQ(scan.fitsInt16, f.int16) << f.text;
    EXPECT_EQ(scan.fitsInt32, f.int32) << f.text;
  }
}

// Digits alone up to the end of the line are the usual answer and are taken on a short way; a
// blank after them sends the same number through the whole decimal form, which must agree.
TEST(NumberScanField, DigitsThatEndTheLineScanAsWithABlankBehind) {
  // The texts sit around the edges: the 16-bit limit, nine against ten digits, the 32-bit limit,
  // leading zeros and leading blanks.
  for (const char* digits : {"0", "7", "007", "32767", "32768", "65535", "999999999", "1000000000",
                             "4294967296", "  12", "000000000000"}) {
    const NumberScan alone = scanNumberField(digits, 0);
    const NumberScan general = scanNumberField(std::string(digits) + " ", 0);
    EXPECT_EQ(bitsOf(alone.value), bitsOf(general.value)) << digits;
    EXPECT_EQ(alone.end, general.end) << digits;
    EXPECT_EQ(alone.plainInteger, general.plainInteger) << digits;
    EXPECT_EQ(alone.fitsInt16, general.fitsInt16) << digits;
    EXPECT_EQ(alone.fitsInt32, general.fitsInt32) << digits;
    EXPECT_EQ(alone.failure, general.failure) << digits;
  }
  // Agreement alone would also hold if both ways were wrong alike, so two results are fixed
  // outright.
  EXPECT_EQ(scanNumberField("32768", 0).fitsInt16, false);
  EXPECT_EQ(scanNumberField("999999999", 0).value, 999999999);
}

TEST(NumberScanField, StartsAtTheGivenPosition) {
  const NumberScan scan = scanNumberField("ab 12x", 2);
  EXPECT_EQ(scan.value, 12);
  // The end counts from the start of the text, not from the given position. A start beyond the
  // text is pulled back to its length, as the next line shows.
  EXPECT_EQ(scan.end, 5u);
  EXPECT_EQ(scanNumberField("x", 5).end, 1u);
}

TEST(NumberScanField, NeverReadsPastTheText) {
  struct Prefix {
    const char* buffer;
    std::size_t length;
    double value;
  };
  // Each buffer goes on with characters that would change the result if read: "40000%" cut to 5
  // must give 40000 and no type mismatch, and "1e400" cut to 4 must give 1e40 and no overflow.
  for (const Prefix& p : {Prefix{"123", 2, 12}, Prefix{"1e55", 2, 1}, Prefix{"&H1F", 3, 1},
                          Prefix{"1.5", 2, 1}, Prefix{"5%", 1, 5}, Prefix{"40000%", 5, 40000},
                          Prefix{"1e400", 4, 1e40}, Prefix{"  ", 1, 0}}) {
    // A heap copy without terminator, so that a sanitizer build sees any read past the end.
    auto copy = std::make_unique<char[]>(p.length);
    std::copy_n(p.buffer, p.length, copy.get());
    const std::string_view inBuffer(p.buffer, p.length);
    // The view into the literal shows an overrun as a wrong value in any build, since the tempting
    // characters are really there; the heap copy shows it to a sanitizer.
    for (std::string_view text : {inBuffer, std::string_view(copy.get(), p.length)}) {
      const NumberScan scan = scanNumberField(text, 0);
      EXPECT_EQ(scan.failure, ScanFailure::None) << p.buffer;
      EXPECT_EQ(scan.value, p.value) << p.buffer;
      EXPECT_EQ(scan.end, p.length) << p.buffer;
    }
  }
}

TEST(ScanLeadingNumber, IgnoresWhatFollows) {
  struct Case {
    const char* text;
    double value;
  };
  // A comma ends the number but a blank does not, so "47,000" is 47 while "4 700" is 4700.
  for (const Case& c : {Case{"2.5kg", 2.5}, Case{"47,000", 47}, Case{"abc", 0}, Case{"", 0},
                        Case{"4 700", 4700}, Case{" 82000000000", 82000000000.0},
                        Case{"2 please", 2}, Case{"2%", 2}, Case{"12 apples", 12}}) {
    const LeadingNumber number = scanLeadingNumber(c.text);
    EXPECT_EQ(number.failure, ScanFailure::None) << c.text;
    EXPECT_EQ(number.value, c.value) << c.text;
  }
}

TEST(ScanLeadingNumber, GivesScanFailuresInsteadOfAValue) {
  EXPECT_EQ(leadingFailure("1e400"), ScanFailure::Overflow);
  // Text after the number is ignored, but a suffix is part of it: "2.5kg" gives 2.5, whereas
  // "2.5%" fails.
  EXPECT_EQ(leadingFailure("2.5%"), ScanFailure::TypeMismatch);
  EXPECT_EQ(leadingFailure("&H80000000&"), ScanFailure::TypeMismatch);
  EXPECT_EQ(leadingFailure("1.5"), std::nullopt);
  // A type mismatch has a number in hand, but it is not given out.
  EXPECT_EQ(scanLeadingNumber("2.5%").value, 0);
  EXPECT_EQ(failureKindOf(ScanFailure::Overflow), FailureKind::Overflow);
  EXPECT_EQ(failureKindOf(ScanFailure::TypeMismatch), FailureKind::TypeMismatch);
}

}  // namespace
}  // namespace console
