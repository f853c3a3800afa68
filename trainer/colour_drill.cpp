#include "console/values/number_format.h"
#include "trainer/drills.h"
#include "trainer/tables.h"

namespace trainer {

void runColourDrill(console::Console& console, console::RandomSource& random) {
  runDrill(console, random, DrillForm{{}, "How many colours shall we do ", askColourQuestion});
}

void askColourQuestion(DrillContext& context) {
  console::Console& console = context.console;
  const ColourEntry& colour = colourRow(console::pick(context.random, 10) + 1);
  console.endLine();
  if (console::pick(context.random, 2) == 0) {
    console.writeText("what is the value of colour ");
    console.writeText(colour.name);
    writeLine(console, " ?");
    console.endLine();
    if (console.inputNumber("") == colour.digit) {
      writeLine(console, "correct ");
      addRight(context.score);
    } else {
      console.writeText("sorry, the awnser is ");
      console.writeNumber(colour.digit);
      console.endLine();
    }
  } else {
    console.writeText("what is the colour of the value ");
    console.writeNumber(colour.digit);
    writeLine(console, " ?");
    console.endLine();
    if (isLoweredAs(console.inputText(""), colour.name)) {
      writeLine(console, "Correct ");
      addRight(context.score);
    } else {
      console.writeText("sorry, the awnser is ");
      writeLine(console, colour.name);
    }
  }
}

}  // namespace trainer
