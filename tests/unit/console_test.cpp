// Console over its output kinds: the screen, the stream, the stream while lines are edited on
// the input's terminal, and the lines a terminal edits itself.

#include "console/service/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/screen/line_editor.h"
#include "console/values/clock.h"
#include "console/values/random.h"
#include "support/memory_io.h"
#include "trainer/menu.h"

namespace console {
namespace {

using testing_support::MemoryIo;

TEST(ConsoleOnAStream, TheFitRuleCountsEveryByteOfTheRow) {
  MemoryIo io("");
  Console con(io);
  con.writeText(std::string(100, 'a'));  // nothing wraps on a stream
  EXPECT_EQ(con.column(), 81);
  con.writeText("");  // an empty text past column 81 still ends the row there
  con.writeText("b");
  EXPECT_EQ(con.column(), 2);
  con.putText(std::string(74, 'c'));  // column 76: 5 cells left
  con.writeNumber(1234);              // « 1234 » takes 6
  con.writeNumber(5);
  con.endLine();
  EXPECT_EQ(io.output(),
            std::string(100, 'a') + "\r\nb" + std::string(74, 'c') + "\r\n 1234  5 \r\n");
  // Clearing and placing write nothing to the stream.
  const std::string before = io.output();
  con.clearScreen();
  con.moveCursor(11, 1);
  EXPECT_EQ(io.output(), before);
}

// The clock stands still, so that two runs of a drill ask the same questions.
struct FrozenClock {
  FrozenClock() {
    setClock([] { return TimeOfDay{12, 0, 0, 0}; });
  }
  ~FrozenClock() { setClock(nullptr); }
  FrozenClock(const FrozenClock&) = delete;
  FrozenClock& operator=(const FrozenClock&) = delete;
};

// A whole session through a stream, with the lines taken in one piece where the input offers
// the keys read ahead, and again with every key through the editor; the two must write the
// same bytes and end with the same status. The keys taken in one piece are spoilt as they are
// taken: a line must be Console's own copy, not a view of the input.
void expectLinesTakenWholeAsKeyByKey(const std::string& input) {
  SCOPED_TRACE(testing::PrintToString(input));
  std::string outputs[2];
  int statuses[2];
  for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
    MemoryIo io(input);
    if (oneByOne) {
      io.takeKeysOneByOne();
    } else {
      io.spoilTakenKeys();
    }
    Console con(io);
    RandomSource random;
    statuses[oneByOne] = trainer::runProgram(con, random);
    outputs[oneByOne] = io.output();
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(statuses[0], statuses[1]);
}

TEST(ConsoleOnAStream, LinesTakenWholeWriteWhatTheEditorWrites) {
  const FrozenClock frozen;
  const std::string longest(LineEditor::kMaxLength, '7');
  const std::string inputs[] = {
      "c\r3\r0\r\nred\r\n5\r\n\rw\r",                       // plain lines, CR LF ends
      "r\r2\rbrn\rblk\r\x08red\r4x\b7000\rw\r",             // edits inside and at the start
      "c\r" + longest + "\r" + longest + "1\r1\r0\r\rw\r",  // the longest line, one too long
      "t\r1\r5\x12%\r\rw\r",                                // insert mode
      "c\r2\r0\n0\r0",         // a line feed inside, the input cut short
      "\tc\r\t1\r\t0\r\rw\r",  // a leading Tab: eight blanks, then the line
      "\n\tw\r\n\tr\rw\r",     // and after a line feed
      "\x1b"
      "c\r1\r\x1b"
      "5\r\rw\r",  // a leading Esc, which clears an empty line
      "xy\x1b"
      "c\r1\r5\x1b\r\r\x1bw\r",  // Esc after typing
  };
  for (const std::string& input : inputs) expectLinesTakenWholeAsKeyByKey(input);
}

// The session fuzzer's corpus, each file's keys (behind its three set-up bytes) played through
// a stream both ways.
TEST(ConsoleOnAStream, TheSessionCorpusTakenWholeAsKeyByKey) {
  const FrozenClock frozen;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(RT_SESSION_CORPUS)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u) << RT_SESSION_CORPUS;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 3u);
    expectLinesTakenWholeAsKeyByKey(bytes.substr(3));
  }
}

TEST(ConsoleOnAStream, LinesEditedOnTheInputsTerminalStayOffTheStream) {
  MemoryIo io("ab\x08x\r", /*inputIsTerminal=*/true);
  Console con(io);
  con.writeText("a question");
  con.endLine();
  EXPECT_EQ(con.inputText("prompt"), "ax");
  EXPECT_EQ(io.output(), "a question\r\nprompt? ax\r\n");
  // The screen holds only the edited line, at the start cursor, and the cursor below it.
  EXPECT_EQ(con.screen().rowText(1), "ax");
  EXPECT_EQ(con.screen().dump().find("question"), std::string::npos);
  EXPECT_EQ(con.row(), 2);
  EXPECT_EQ(con.screen().cursorColumn(), 1);
}

// A terminal that edits each line itself: the texts go out as plain lines, and the typed line
// is written after its prompt only where the output is not that terminal, whose echo has shown
// it. Nothing reaches the screen model.
TEST(ConsoleOnTerminalLines, BothKindsLineBreakAndEnd) {
  const std::string report =
      "\r\nInput past end of file in module RAVLO2   at address 817C:009E\r\n";
  const std::string wait = "\r\nHit any key to return to system";
  struct Case {
    const char* name;
    bool echoed;  // the output is the terminal
    std::string input;
    std::string output;
    int status;  // -1: the line is read
  };
  const Case cases[] = {
      {"a line, to a stream", false, "ab\r", "q p? ab\r\n", -1},
      {"a line, echoed", true, "ab\r", "q p? ", -1},
      {"the interrupt, to a stream", false, "\x03", "q p? *Break*", 0},
      {"the interrupt, echoed: the wait reads a line", true, "\x03", "q p? *Break*" + wait, 0},
      {"the end of input, to a stream", false, "ab", "q p? " + report, 1},
      {"the end of input, echoed", true, "ab", "q p? " + report + wait, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryIo io(c.input, /*inputIsTerminal=*/true, c.echoed);
    io.letTheTerminalEditLines();
    Console con(io);
    con.writeText("q ");
    int status = -1;
    try {
      try {
        EXPECT_EQ(con.inputText("p"), "ab");
        EXPECT_EQ(con.column(), 1);
      } catch (const RunFailure& failure) {
        con.failRun(failure);
      }
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(io.output(), c.output);
    EXPECT_EQ(con.screen().dump(), std::string(25, '\n'));
  }
}

// The forced ends wait for a key only where someone at the terminal can press one.
TEST(ConsoleOnAScreen, TheInterruptWaitsForAKeyOnlyWhenTheKeysComeFromTheTerminal) {
  for (const bool keysFromTerminal : {true, false}) {
    SCOPED_TRACE(keysFromTerminal ? "keys from the terminal" : "keys from a stream");
    MemoryIo io("\x03", keysFromTerminal, /*outputIsTerminal=*/true);
    Console con(io);
    con.clearScreen();
    try {
      (void)con.inputText("p");
      FAIL() << "no interrupt";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
    }
    const std::string waited = keysFromTerminal ? "Hit any key to return to system" : "";
    EXPECT_EQ(con.screen().rowText(1), "p? *Break*");
    EXPECT_EQ(con.screen().rowText(2), waited);
    EXPECT_EQ(io.output(), "");
  }
}

TEST(ConsoleOnAScreen, TextsPromptsAndPlacing) {
  MemoryIo io("12\r", /*inputIsTerminal=*/true, /*outputIsTerminal=*/true);
  Console con(io);
  con.clearScreen();
  con.putText(std::string(75, '-'));
  con.writeText("fits!");
  EXPECT_EQ(con.column(), 81);
  EXPECT_EQ(con.inputNumber("n"), 12);
  EXPECT_EQ(con.screen().rowText(1), std::string(75, '-') + "fits!");
  EXPECT_EQ(con.screen().rowText(2), "n? 12");
  EXPECT_EQ(con.row(), 3);
  EXPECT_EQ(io.output(), "");

  con.placeCursor(30, 90);  // clamped to the screen and the cell past its last column
  EXPECT_EQ(con.row(), 25);
  EXPECT_EQ(con.column(), 81);
  con.placeCursor(0, 0);
  EXPECT_EQ(con.row(), 1);
  EXPECT_EQ(con.column(), 1);
  try {
    con.moveCursor(26, 1);
    FAIL() << "row 26 accepted";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind, FailureKind::IllegalFunctionCall);
  }
}

}  // namespace
}  // namespace console
