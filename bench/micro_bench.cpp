// Micro benchmarks of the value services and the line editor, one call per iteration.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "console/screen/key.h"
#include "console/screen/line_editor.h"
#include "console/screen/screen.h"
#include "console/values/number_format.h"
#include "console/values/number_scan.h"

namespace {

// What the drills print (digits, scores, percentages, resistor bases) and a few harder cases.
constexpr std::array<float, 8> kValues{5.0f,       82.0f,      1000000.0f, 50.8f,
                                       -0.000125f, 3.3333333f, 1.0e20f,    16777216.0f};

void numberTextTo(benchmark::State& state) {
  char out[console::kNumberTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::numberTextTo(out, kValues[i++ % kValues.size()]));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(numberTextTo);

void numberText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::numberText(kValues[i++ % kValues.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(numberText);

// Typed answers: short integers dominate; the rest are the other forms the scanner knows.
constexpr std::array<std::string_view, 8> kFields{"0",      "7",       "  47000", "-12.5E+3",
                                                  "&HFFFF", "1.5e400", "2.5%",    "3 3 0 0 0 0"};

void scanNumberField(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::scanNumberField(kFields[i++ % kFields.size()], 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(scanNumberField);

void scanNumberFieldShortInteger(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::scanNumberField("7", 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(scanNumberFieldShortInteger);

// One typed character that nothing follows: placed at once. Arg 1 draws it on the screen (a
// terminal), arg 0 edits unseen (redirected input). Esc every 200 keys keeps the line short.
void lineEditorTypedKey(benchmark::State& state) {
  console::Screen screen;
  screen.place(24, 3);
  console::LineEditor editor(screen, state.range(0) != 0);
  const console::Key key = console::Key::character('7');
  const console::Key esc = console::Key::character(27);
  for (auto _ : state) {
    benchmark::DoNotOptimize(editor.feed(key, false));
    if (editor.line().size() == 200) editor.feed(esc, false);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(lineEditorTypedKey)->Arg(1)->Arg(0);

}  // namespace
