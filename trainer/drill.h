#pragma once
// The frame the three drills share: count prompt, countdown of questions, score summary.

#include <string>
#include <string_view>

#include "console/service/console.h"
#include "console/values/ascii.h"
#include "console/values/random.h"

namespace trainer {

struct DrillScore {
  float right = 0;
  float remaining = 0;
  float total = 0;
};

// What a question routine works with: the console, the run's random source, the score.
struct DrillContext {
  console::Console& console;
  console::RandomSource& random;
  DrillScore score;
};

// What sets one drill apart from the others: its texts and its question.
struct DrillForm {
  std::string_view heading;  // empty: none
  std::string_view prompt;
  void (*askQuestion)(DrillContext& context);
};

// A text that ends its line. Inline, so that a literal's length is known where it is copied.
inline void writeLine(console::Console& console, std::string_view text) {
  console.writeText(text);
  console.endLine();
}

// One more right answer, rounded to a Single as every stored value is.
void addRight(DrillScore& score);

void runDrill(console::Console& console, console::RandomSource& random, const DrillForm& drill);
void showSummary(console::Console& console, const DrillScore& score);

// The three forms of lowering the drills use, each byte by console::lowerAscii.
// A copy with A-Z lowered.
std::string lowered(std::string_view text);
// Inline: a few instructions, run on every typed colour.
inline void lowerInPlace(std::string& text) {
  // Stored only where it changes: the loop of a few bytes is not made a vector loop.
  for (char& c : text) {
    if (const char lower = console::lowerAscii(c); lower != c) c = lower;
  }
}
// Whether `typed` with A-Z lowered is `lowerText`, without a lowered copy.
bool isLoweredAs(std::string_view typed, std::string_view lowerText);

}  // namespace trainer
