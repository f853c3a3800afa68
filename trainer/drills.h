#pragma once
// The three drills, each a question routine run inside the drill frame.

#include <string>
#include <string_view>

#include "console/service/console.h"
#include "console/values/random.h"
#include "trainer/drill.h"

namespace trainer {

void runColourDrill(console::Console& console, console::RandomSource& random);
void runResistorDrill(console::Console& console, console::RandomSource& random);
void runToleranceDrill(console::Console& console, console::RandomSource& random);

void askColourQuestion(DrillContext& context);
void askResistorQuestion(DrillContext& context);
void askToleranceQuestion(DrillContext& context);

// The typed colour with A-Z lowered and the six short forms spelled out. Taken by value: a
// typed answer is lowered where it stands.
std::string loweredColourName(std::string typed);
// The value `base` followed by `zeros` zeros (the multiplier band's digit), written out:
// " 47000"; grouped in thousands: " 47,000".
std::string plainValueText(float base, int zeros);
// Whether the typed answer scans to the number the plain text of that value scans to. A typed
// value that cannot be scanned (beyond the double range, a broken suffix) is wrong.
bool isValueAnswer(std::string_view typed, float base, int zeros);
std::string groupedValueText(float base, int zeros);

}  // namespace trainer
