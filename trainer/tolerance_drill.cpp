#include "trainer/drills.h"
#include "trainer/tables.h"

namespace trainer {

void runToleranceDrill(console::Console& console, console::RandomSource& random) {
  runDrill(console, random,
           DrillForm{"         How many tolerances shall we do ",
                     "       (I warn you these can get borring...) ", askToleranceQuestion});
}

void askToleranceQuestion(DrillContext& context) {
  console::Console& console = context.console;
  const ToleranceEntry& row = toleranceRow(console::pick(context.random, 3) + 1);
  std::string_view expected;
  std::string typed;
  if (console::pick(context.random, 2) == 0) {
    console.writeText("what is the tolerance of a resistor with a ");
    console.writeText(row.fourthBand);
    writeLine(console, " coloured 4th ring");
    typed = console.inputText("Example: 10% ");
    expected = row.tolerance;
  } else {
    console.writeText("what is the 4th ring colour of a resistor with a ");
    console.writeText(row.tolerance);
    writeLine(console, " tolerance");
    typed = console.inputText("");
    expected = row.fourthBand;
  }
  if (lowered(typed) == lowered(expected)) {
    addRight(context.score);
    console.writeText("correct");
  } else {
    console.writeText("sorry the answer is ");
    console.writeText(expected);
  }
  console.endLine();
  console.endLine();
}

}  // namespace trainer
