#include "console/service/console.h"

#include <algorithm>

#include "console/screen/line_editor.h"
#include "console/values/number_format.h"
#include "console/values/number_scan.h"
#include "console/values/single.h"
#include "console/values/text_field.h"

namespace console {

namespace {

constexpr int kPauseBeforeWaitMs = 250;
constexpr std::string_view kModuleName = "RAVLO2";

std::string locationText(const RunFailure& failure) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(9, ':');
  for (int i = 0; i < 4; ++i) {
    text[static_cast<std::size_t>(3 - i)] = kHex[(failure.segment >> (4 * i)) & 15];
    text[static_cast<std::size_t>(8 - i)] = kHex[(failure.offset >> (4 * i)) & 15];
  }
  return text;
}

}  // namespace

Console::Console(ConsoleIo& io) : io_(io), output_(io, screen_) {
  auto [row, column] = io_.startCursor();
  screen_.place(std::clamp(row, 1, Screen::kRows), std::clamp(column, 1, Screen::kColumns));
  if (screen_.cursorRow() == Screen::kRows) {
    screen_.scrollWindow();
    screen_.place(Screen::kWindowBottom, screen_.cursorColumn());
  }
}

void Console::clearScreen() {
  output_.clear();
}

void Console::moveCursor(int row, int column) {
  const int lastRow = screen_.keyLabels() ? Screen::kWindowBottom : Screen::kRows;
  if (row < 1 || row > lastRow || column < 1 || column > Screen::kColumns) {
    raiseFailure(FailureKind::IllegalFunctionCall, FailurePlace::MoveCursor);
  }
  output_.place(row, column);
}

void Console::placeCursor(int row, int column) {
  screen_.place(std::clamp(row, 1, Screen::kRows), std::clamp(column, 1, Screen::kColumns + 1));
}

int Console::row() const {
  return screen_.cursorRow();
}

int Console::column() const {
  return std::min(output_.column(), Screen::kColumns + 1);
}

void Console::setCursorShape(CursorShape shape) {
  screen_.setCursorShape(shape);
}

// The print form: the text form and a blank, kept together by the fit rule.
void Console::writeNumber(float value) {
  char text[kNumberTextSize + 1];  // and the blank
  std::size_t length = numberTextTo(text, value);
  text[length++] = ' ';
  writeText(std::string_view(text, length));
}

std::string Console::inputText(std::string_view prompt) {
  for (;;) {
    if (const auto text = parseTextField(readAnswer(prompt))) return std::string(*text);
    refuse({});
  }
}

float Console::inputNumber(std::string_view prompt) {
  for (;;) {
    const std::string& line = readAnswer(prompt);
    const NumberScan scan = scanNumberField(line, 0);
    if (scan.failure != ScanFailure::None) {
      refuse(failureMessage(failureKindOf(scan.failure)));
      continue;
    }
    const std::optional<float> number = tryToSingle(scan.value);
    if (!number) {
      refuse(failureMessage(FailureKind::Overflow));
      continue;
    }
    std::size_t end = scan.end;  // never past the line
    while (end < line.size() && isNumberBlank(line[end])) ++end;
    if (end != line.size()) {
      refuse({});
      continue;
    }
    return *number;
  }
}

// The prompt, then the line typed, shown as accepted.
const std::string& Console::readAnswer(std::string_view prompt) {
  if (!prompt.empty()) putText(prompt);
  putText("? ");
  readLine();
  output_.lineAccepted(line_);
  return line_;
}

void Console::readLine() {
  const OutputKind& kind = output_.kind();
  if (kind.terminalEditsLines) return readTerminalLine();
  // Drawn nowhere, a line of plain typing that has been read whole is the editor's line as it
  // stands: taken in one piece rather than key by key, copied before the keys are taken.
  if (!kind.editsOnScreen) {
    if (const auto plain = LineEditor::plainLine(io_.readAheadKeys())) {
      line_.assign(plain->line);
      io_.takeKeys(plain->keys);
      return;
    }
  }
  editLine();
}

// Key by key through the line editor, drawn where the output shows it.
void Console::editLine() {
  const bool shown = output_.kind().editsOnScreen;
  LineEditor editor(screen_, shown);
  for (;;) {
    if (shown) {
      setCursorShape(editor.insertMode() ? CursorShape::HalfBlock : CursorShape::Underline);
    }
    std::optional<Key> key = io_.readKey(screen_);
    setCursorShape(CursorShape::Hidden);
    if (!key) {
      editor.finishAtEnd();
      raiseFailure(FailureKind::InputPastEnd, FailurePlace::EditLine);
    }
    const LineEditor::Outcome outcome = editor.feed(*key, io_.keyWaiting());
    for (int bells = editor.takeBells(); bells > 0; --bells) io_.bell();
    if (outcome == LineEditor::Outcome::Enter) {
      line_ = editor.line();
      return;
    }
    if (outcome == LineEditor::Outcome::Break) {
      editor.finishAtEnd();
      breakRun();
    }
  }
}

// The terminal has edited the line: its characters as they came, none of the editor's keys.
void Console::readTerminalLine() {
  line_.clear();
  for (;;) {
    const std::optional<Key> key = io_.readKey(screen_);
    if (!key) raiseFailure(FailureKind::InputPastEnd, FailurePlace::ReadTerminalLine);
    if (key->code == 13) return;
    if (key->code == 3) breakRun();
    line_.push_back(static_cast<char>(key->code));
  }
}

void Console::refuse(std::string_view message) {
  endLine();
  if (!message.empty()) {
    writeText(message);
    endLine();
  }
  writeText("Redo from start");
  endLine();
}

void Console::terminationWait() {
  const OutputKind& kind = output_.kind();
  if (!kind.waitsAtEnd) return;
  output_.reportEndLine();
  putText("Hit any key to return to system");
  io_.pause(screen_, kPauseBeforeWaitMs);
  io_.discardTypeAhead();
  if (kind.terminalEditsLines) {
    // One line; Enter's echo has ended the row.
    while (auto key = io_.readKey(screen_)) {
      if (key->code == 13 || key->code == 3) break;
    }
    return;
  }
  (void)io_.readKey(screen_);
  output_.reportEndLine();
}

void Console::breakRun() {
  io_.discardTypeAhead();
  putText("*Break*");
  terminationWait();
  throw ProgramEnd{0};
}

// The report is terminal output, not confined to the text window.
void Console::failRun(const RunFailure& failure) {
  output_.reportEndLine();
  std::string report(failureMessage(failure.kind));
  report += " in module ";
  report += kModuleName;
  report.append(8 - kModuleName.size(), ' ');
  report += " at address ";
  report += locationText(failure);
  putText(report);
  output_.reportEndLine();
  terminationWait();
  throw ProgramEnd{1};
}

void Console::finish() {
  io_.finish(screen_);
}

}  // namespace console
