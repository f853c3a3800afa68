#include "trainer/drill.h"

#include <algorithm>

#include "console/values/single.h"

namespace trainer {

namespace {

// Counting down by 1 stays exact in a Single up to 2^24; a count that is negative, fractional
// or larger would never reach the summary.
bool isUsableCount(float count) {
  return count >= 0 && count <= 16777216.0f && console::wholePart(count) == count;
}

float readCount(console::Console& console, std::string_view prompt) {
  for (;;) {
    const float count = console.inputNumber(prompt);
    if (isUsableCount(count)) return count;
    console.endLine();
    writeLine(console, "Redo from start");
  }
}

}  // namespace

std::string lowered(std::string_view text) {
  std::string result(text);
  lowerInPlace(result);
  return result;
}

bool isLoweredAs(std::string_view typed, std::string_view lowerText) {
  return std::equal(typed.begin(), typed.end(), lowerText.begin(), lowerText.end(),
                    [](char t, char l) { return console::lowerAscii(t) == l; });
}

void addRight(DrillScore& score) {
  score.right = console::toSingle(static_cast<double>(score.right) + 1);
}

void runDrill(console::Console& console, console::RandomSource& random, const DrillForm& drill) {
  DrillContext context{console, random, {}};
  DrillScore& score = context.score;
  score.right = 0;
  console.moveCursor(11, 1);
  if (!drill.heading.empty()) {
    writeLine(console, drill.heading);
  }
  const float count = readCount(console, drill.prompt);
  console.clearScreen();
  score.total = count;
  score.remaining = count;
  random.seedFromClock();
  while (score.remaining != 0) {
    drill.askQuestion(context);
    score.remaining = console::toSingle(static_cast<double>(score.remaining) - 1);
  }
  showSummary(console, score);
}

void showSummary(console::Console& console, const DrillScore& score) {
  console.writeText("you got ");
  console.writeNumber(score.right);
  console.writeText("out of ");
  console.writeNumber(score.total);
  writeLine(console, " right");
  if (score.right != 0) {
    console.writeText("thats ");
    console.writeNumber(console::toSingle(static_cast<double>(score.right) * 100 /
                                          static_cast<double>(score.total)));
    writeLine(console, "%");
  }
  (void)console.inputText("any key to continue ");
}

}  // namespace trainer
