#include "console/number_format.h"
#include "trainer/drills.h"
#include "trainer/tables.h"

namespace trainer {

void runColourDrill(console::Console& console, console::RandomSource& random) {
  runDrill(console, random, DrillSpec{{}, "How many colours shall we do ", askColourQuestion});
}

void askColourQuestion(DrillContext& context) {
  console::Console& console = context.console;
  const ColourEntry& colour = colourRow(console::pick(context.random, 10) + 1);
  console.endLine();
  if (console::pick(context.random, 2) == 0) {
    console.writeText("what is the value of colour ");
    console.writeText(colour.name);
    console.writeText(" ?");
    console.endLine();
    console.endLine();
    if (console.inputNumber("") == colour.digit) {
      console.writeText("correct ");
      console.endLine();
      addRight(context.score);
    } else {
      console.writeText("sorry, the awnser is ");
      console.writeNumber(colour.digit);
      console.endLine();
    }
  } else {
    console.writeText("what is the colour of the value ");
    console.writeNumber(colour.digit);
    console.writeText(" ?");
    console.endLine();
    console.endLine();
    if (lowered(console.inputText("")) == colour.name) {
      console.writeText("Correct ");
      console.endLine();
      addRight(context.score);
    } else {
      console.writeText("sorry, the awnser is ");
      console.writeText(colour.name);
      console.endLine();
    }
  }
}

}  // namespace trainer
