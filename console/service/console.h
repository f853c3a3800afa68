#pragma once
// The screen and keyboard service the trainer talks to.

#include <string>
#include <string_view>

#include "console/io/console_io.h"
#include "console/screen/screen.h"
#include "console/service/output.h"
#include "console/values/run_failure.h"

namespace console {

class Console {
 public:
  explicit Console(ConsoleIo& io);

  void clearScreen();
  // The trainer's placing: outside the screen it raises "Illegal function call".
  void moveCursor(int row, int column);
  // Line input's placing on the screen model: clamped, never a failure.
  void placeCursor(int row, int column);
  // The trainer's texts: the fit rule first, so a text too long for the rest of the row
  // starts on the next row.
  void writeText(std::string_view text) { output_.writeText(text); }
  // The characters at the cursor, wrapping where the row ends (the prompt, the echo).
  void putText(std::string_view text) { output_.putText(text); }
  void endLine() { output_.endLine(); }
  // The cursor of the screen model.
  int row() const;
  // The column of the output, 1 to 81.
  int column() const;
  void setCursorShape(CursorShape shape);

  std::string inputText(std::string_view prompt);
  float inputNumber(std::string_view prompt);
  void writeNumber(float value);

  // The forced ends: they write their report, then throw ProgramEnd.
  [[noreturn]] void breakRun();
  [[noreturn]] void failRun(const RunFailure& failure);
  // Shows what is left to show; called once the program has ended.
  void finish();

  const Screen& screen() const { return screen_; }

 private:
  // The line typed, `line_`, valid until the next line is read.
  const std::string& readAnswer(std::string_view prompt);
  // Each reads the next line into `line_`.
  void readLine();
  void editLine();
  void readTerminalLine();
  void refuse(std::string_view message);
  void terminationWait();

  ConsoleIo& io_;
  Screen screen_;
  Output output_;
  std::string line_;  // the last line typed, Console's own copy
};

}  // namespace console
