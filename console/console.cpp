#include "console/console.h"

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

bool isTrailingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

Console::Console(ConsoleIo& io)
    : io_(io),
      toStream_(!io.outputIsTerminal()),
      editOnScreen_(io.outputIsTerminal() || io.inputIsTerminal()) {
  auto [row, column] = io_.startCursor();
  screen_.place(std::clamp(row, 1, Screen::kRows), std::clamp(column, 1, Screen::kColumns));
  if (screen_.cursorRow == Screen::kRows) {
    screen_.scrollWindow();
    screen_.cursorRow = Screen::kWindowBottom;
  }
}

// With output to a stream the screen holds only the lines edited on the input's terminal, one
// under the other, so clearing and placing leave it alone.
void Console::clearScreen() {
  if (!toStream_) screen_.clear();
}

void Console::moveCursor(int row, int column) {
  const int lastRow = screen_.keyLabels ? Screen::kWindowBottom : Screen::kRows;
  if (row < 1 || row > lastRow || column < 1 || column > Screen::kColumns) {
    raiseFailure(FailureKind::IllegalFunctionCall);
  }
  if (!toStream_) screen_.place(row, column);
}

void Console::placeCursor(int row, int column) {
  screen_.place(std::clamp(row, 1, Screen::kRows), std::clamp(column, 1, Screen::kColumns + 1));
}

void Console::writeText(std::string_view text) {
  if (!toStream_) return screen_.writeText(text);
  if (streamColumn_ != 1 && static_cast<long>(text.size()) > Screen::kColumns + 1 - streamColumn_) {
    streamEndLine();
  }
  streamText(text);
}

void Console::putText(std::string_view text) {
  if (toStream_) return streamText(text);
  screen_.putText(text);
}

void Console::endLine() {
  if (toStream_) return streamEndLine();
  screen_.endLine();
}

int Console::row() const {
  return screen_.cursorRow;
}

int Console::column() const {
  if (toStream_) return std::min(streamColumn_, Screen::kColumns + 1);
  return screen_.cursorColumn;
}

void Console::setCursorShape(CursorShape shape) {
  screen_.cursorShape = shape;
}

void Console::writeNumber(float value) {
  char text[16];
  std::size_t length = numberTextTo(text, value);
  text[length++] = ' ';
  const int c = column();
  if (c != 1 && static_cast<int>(length) > Screen::kColumns + 1 - c) endLine();
  putText(std::string_view(text, length));
}

std::string Console::inputText(std::string_view prompt) {
  return input(prompt, Field::Text).text;
}

float Console::inputNumber(std::string_view prompt) {
  return input(prompt, Field::Number).number;
}

Console::Accepted Console::input(std::string_view prompt, Field field) {
  for (;;) {
    putText(prompt);
    putText("? ");
    std::string line = readLine();
    if (toStream_) {
      streamText(line);
      streamEndLine();
    }
    if (editOnScreen_) screen_.endLine();

    if (field == Field::Text) {
      if (auto text = parseTextField(line)) return Accepted{std::string(*text), 0};
      refuse({});
      continue;
    }
    const NumberScan scan = scanNumberField(line, 0);
    if (scan.failure != ScanFailure::None) {
      refuse(failureMessage(scan.failure == ScanFailure::Overflow ? FailureKind::Overflow
                                                                  : FailureKind::TypeMismatch));
      continue;
    }
    float number = 0;
    try {
      number = toSingle(scan.value);
    } catch (const RunFailure& failure) {
      refuse(failureMessage(failure.kind));
      continue;
    }
    std::size_t end = scan.end;  // never past the line
    while (end < line.size() && isTrailingBlank(line[end])) ++end;
    if (end != line.size()) {
      refuse({});
      continue;
    }
    return Accepted{{}, number};
  }
}

std::string Console::readLine() {
  LineEditor editor(screen_, editOnScreen_);
  for (;;) {
    if (editOnScreen_) {
      setCursorShape(editor.insertMode() ? CursorShape::HalfBlock : CursorShape::Underline);
    }
    std::optional<Key> key = io_.readKey(screen_);
    setCursorShape(CursorShape::Hidden);
    if (!key) {
      editor.finishAtEnd();
      raiseFailure(FailureKind::InputPastEnd);
    }
    const LineEditor::Outcome outcome = editor.feed(*key, io_.keyWaiting());
    for (int bells = editor.takeBells(); bells > 0; --bells) io_.bell();
    if (outcome == LineEditor::Outcome::Enter) return editor.line();
    if (outcome == LineEditor::Outcome::Break) {
      editor.finishAtEnd();
      breakRun();
    }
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

void Console::streamText(std::string_view text) {
  io_.writeStream(text);
  streamColumn_ += static_cast<int>(std::min<std::size_t>(text.size(), 1 << 20));
}

void Console::streamEndLine() {
  io_.writeStream("\r\n");
  streamColumn_ = 1;
}

// Reports are terminal output, not confined to the text window: a line end on row 24 goes
// on to row 25, and one on row 25 scrolls the whole screen.
void Console::reportEndLine() {
  if (toStream_) return streamEndLine();
  screen_.cursorColumn = 1;
  if (screen_.cursorRow < Screen::kRows) {
    ++screen_.cursorRow;
  } else {
    screen_.scrollAll();
  }
}

void Console::reportText(std::string_view text) {
  if (toStream_) return streamText(text);
  screen_.putText(text);
}

void Console::terminationWait() {
  if (!io_.inputIsTerminal() || !io_.outputIsTerminal()) return;
  reportEndLine();
  reportText("Hit any key to return to system");
  io_.pause(screen_, kPauseBeforeWaitMs);
  io_.discardTypeAhead();
  (void)io_.readKey(screen_);
  reportEndLine();
}

void Console::breakRun() {
  io_.discardTypeAhead();
  putText("*Break*");
  terminationWait();
  throw ProgramEnd{0};
}

void Console::failRun(const RunFailure& failure) {
  reportEndLine();
  std::string report(failureMessage(failure.kind));
  report += " in module ";
  report += kModuleName;
  report.append(8 - kModuleName.size(), ' ');
  report += " at address ";
  report += locationText(failure);
  reportText(report);
  reportEndLine();
  terminationWait();
  throw ProgramEnd{1};
}

void Console::finish() {
  io_.finish(screen_);
}

}  // namespace console
