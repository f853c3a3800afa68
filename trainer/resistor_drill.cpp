#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "console/values/number_format.h"
#include "console/values/number_scan.h"
#include "trainer/drills.h"
#include "trainer/tables.h"

namespace trainer {

namespace {

std::string askColour(console::Console& console, std::string_view label) {
  console.writeText(label);
  return loweredColourName(console.inputText(""));
}

// The plain text (the sign character, then the digits) with "," after each digit that has a
// whole multiple of three digits after it: the sign and the first one to three digits, then
// the groups of three, each behind its comma.
std::string groupedDigits(std::string_view plain) {
  const std::size_t digits = plain.size() - 1;
  const std::size_t commas = digits > 0 ? (digits - 1) / 3 : 0;
  std::string text(plain.size() + commas, ',');
  std::size_t from = plain.size() - 3 * commas;
  std::size_t to = plain.copy(text.data(), from);
  for (; from < plain.size(); from += 3, to += 4) {
    text[to + 1] = plain[from];
    text[to + 2] = plain[from + 1];
    text[to + 3] = plain[from + 2];
  }
  return text;
}

// As many zeros as a multiplier adds, and room for any number's text followed by them.
constexpr std::string_view kZeros = "000000000";
constexpr std::size_t kValueTextSize = console::kNumberTextSize + kZeros.size();

// The plain text into `out` (kValueTextSize bytes); returns its length. `zeros`: 0 to 9.
std::size_t plainValueTextTo(char* out, float base, int zeros) {
  const std::size_t length = console::numberTextTo(out, base);
  // All nine copied at once; `zeros` of them are kept.
  std::memcpy(out + length, kZeros.data(), kZeros.size());
  return length + static_cast<std::size_t>(zeros);
}

}  // namespace

void runResistorDrill(console::Console& console, console::RandomSource& random) {
  runDrill(console, random,
           DrillForm{{}, "         How many resistors shall we do ", askResistorQuestion});
}

std::string loweredColourName(std::string typed) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kShortForms{{
      {"blu", "blue"},
      {"yel", "yellow"},
      {"grey", "gray"},
      {"brn", "brown"},
      {"wht", "white"},
      {"blk", "black"},
  }};
  lowerInPlace(typed);
  for (const auto& [shortForm, name] : kShortForms) {
    if (typed == shortForm) return std::string(name);
  }
  return typed;
}

// The value is exact in a double (two digits, at most nine zeros), so it is formed here rather
// than scanned out of the plain text.
bool isValueAnswer(std::string_view typed, float base, int zeros) {
  double value = base;
  for (int i = 0; i < zeros; ++i) value *= 10;
  const console::LeadingNumber answer = console::scanLeadingNumber(typed);
  return answer.failure == console::ScanFailure::None && answer.value == value;
}

std::string plainValueText(float base, int zeros) {
  char text[kValueTextSize];
  return std::string(text, plainValueTextTo(text, base, zeros));
}

std::string groupedValueText(float base, int zeros) {
  char plain[kValueTextSize];
  return groupedDigits(std::string_view(plain, plainValueTextTo(plain, base, zeros)));
}

void askResistorQuestion(DrillContext& context) {
  console::Console& console = context.console;
  const ValueEntry& row = valueRow(console::pick(context.random, 12) + 1);
  const int m = console::pick(context.random, 9) + 1;
  const std::string_view multiplier = colourOfDigit(m);
  console.endLine();
  if (console::pick(context.random, 2) == 0) {
    writeLine(console, "what is the value of: ");
    writeLine(console, row.firstBand);
    console.writeText(" ");
    writeLine(console, row.secondBand);
    console.writeText("  ");
    writeLine(console, multiplier);
    console.endLine();
    const std::string typed = console.inputText("Awnser (without commas)");
    if (isValueAnswer(typed, row.base, m)) {
      writeLine(console, "correct ");
      addRight(context.score);
    } else {
      console.writeText("sorry, the awnser is ");
      writeLine(console, groupedValueText(row.base, m));
    }
    return;
  }
  console.writeText("what are the colours of the value: ");
  console.writeText(groupedValueText(row.base, m));
  writeLine(console, " ?");
  const std::string first = askColour(console, "first colour ");
  const std::string second = askColour(console, "second colour ");
  const std::string third = askColour(console, "third colour ");
  if (first == row.firstBand && second == row.secondBand && third == multiplier) {
    writeLine(console, "Correct ");
    addRight(context.score);
    return;
  }
  console.endLine();
  writeLine(console, "sorry, the awnser is ");
  console.writeText("first colour ");
  writeLine(console, row.firstBand);
  console.writeText("second colour ");
  writeLine(console, row.secondBand);
  console.writeText("third colour ");
  writeLine(console, multiplier);
}

}  // namespace trainer
