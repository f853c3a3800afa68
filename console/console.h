#pragma once
// The screen and keyboard service the trainer talks to.

#include <string>
#include <string_view>

#include "console/platform/console_io.h"
#include "console/screen/screen.h"
#include "console/values/run_failure.h"

namespace console {

class Console {
 public:
  explicit Console(ConsoleIo& io);

  void clearScreen();
  void moveCursor(int row, int column);
  void placeCursor(int row, int column);
  void writeText(std::string_view text);
  void putText(std::string_view text);
  void endLine();
  int row() const;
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
  enum class Field { Text, Number };
  struct Accepted {
    std::string text;
    float number = 0;
  };
  Accepted input(std::string_view prompt, Field field);
  std::string readLine();
  void refuse(std::string_view message);
  void streamText(std::string_view text);
  void streamEndLine();
  void reportEndLine();
  void reportText(std::string_view text);
  void terminationWait();

  ConsoleIo& io_;
  Screen screen_;
  const bool toStream_;      // standard output is not a terminal
  const bool editOnScreen_;  // the line being edited is shown on a terminal
  int streamColumn_ = 1;
};

}  // namespace console
