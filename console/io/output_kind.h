#pragma once
// Where Console's texts go and how the line being typed is taken and shown, settled once at
// start from what the standard input and output are. Each kind is one record of what it does:
// Output and Console read its fields and never ask which kind it is, so a new kind is one new
// record and its place in `outputKindFor`.

#include <initializer_list>

namespace console {

struct OutputKind {
  // The texts go to the screen model, which the terminal shows; else to the output stream,
  // as plain bytes where a line end is CR LF and nothing wraps.
  bool drawsScreen;
  // The line editor draws the line being typed on the screen model; on Enter the line stands
  // there as it was edited, and its row ends.
  bool editsOnScreen;
  // The terminal cannot place the cursor (TERM unset, empty or dumb) and edits each line
  // itself: the keys are that line's characters and Enter, or Ctrl-C (3) alone for the
  // interrupt.
  bool terminalEditsLines;
  // On Enter the accepted line and a line end go to the output stream; where neither this nor
  // the screen shows it, the terminal's echo has shown the line and ended its row.
  bool echoesAcceptedLine;
  // The forced ends wait for a key: the keys come from the terminal the texts are shown on.
  bool waitsAtEnd;
};

// Standard output is a terminal and the keys come from it: everything goes to the screen.
inline constexpr OutputKind kScreenOutput{
    .drawsScreen = true,
    .editsOnScreen = true,
    .terminalEditsLines = false,
    .echoesAcceptedLine = false,
    .waitsAtEnd = true,
};
// The same with the keys from a stream: nobody is there to press a key at the end.
inline constexpr OutputKind kScreenOutputStreamKeys{
    .drawsScreen = true,
    .editsOnScreen = true,
    .terminalEditsLines = false,
    .echoesAcceptedLine = false,
    .waitsAtEnd = false,
};
// Both are streams: the line is edited where nobody sees it.
inline constexpr OutputKind kStreamOutput{
    .drawsScreen = false,
    .editsOnScreen = false,
    .terminalEditsLines = false,
    .echoesAcceptedLine = true,
    .waitsAtEnd = false,
};
// Standard output is a stream, the input a terminal: the texts go to the stream, the line being
// typed is edited on the input's terminal, one line under the other.
inline constexpr OutputKind kStreamEditedOnScreen{
    .drawsScreen = false,
    .editsOnScreen = true,
    .terminalEditsLines = false,
    .echoesAcceptedLine = true,
    .waitsAtEnd = false,
};
// The input is a terminal that edits each line itself; the texts go to a stream.
inline constexpr OutputKind kTerminalLines{
    .drawsScreen = false,
    .editsOnScreen = false,
    .terminalEditsLines = true,
    .echoesAcceptedLine = true,
    .waitsAtEnd = false,
};
// The same, where the output is that terminal: its echo has shown the typed line and ended its
// row; the texts go to it as to a stream.
inline constexpr OutputKind kEchoedTerminalLines{
    .drawsScreen = false,
    .editsOnScreen = false,
    .terminalEditsLines = true,
    .echoesAcceptedLine = false,
    .waitsAtEnd = true,
};

// The kind for what the standard input and output are; `terminalEditsLines`: the terminal
// cannot place the cursor and the input is that terminal.
constexpr const OutputKind& outputKindFor(bool inputIsTerminal, bool outputIsTerminal,
                                          bool terminalEditsLines) {
  if (terminalEditsLines) return outputIsTerminal ? kEchoedTerminalLines : kTerminalLines;
  if (outputIsTerminal) return inputIsTerminal ? kScreenOutput : kScreenOutputStreamKeys;
  return inputIsTerminal ? kStreamEditedOnScreen : kStreamOutput;
}

// What every kind must hold: the echo goes to the stream, which a kind that draws the screen
// never writes to, and a terminal that edits each line leaves nothing to the screen model.
constexpr bool holds(const OutputKind& kind) {
  return !(kind.drawsScreen && kind.echoesAcceptedLine) &&
         !(kind.terminalEditsLines && (kind.drawsScreen || kind.editsOnScreen));
}
static_assert([] {
  for (const bool input : {false, true}) {
    for (const bool output : {false, true}) {
      for (const bool lines : {false, true}) {
        if (!holds(outputKindFor(input, output, lines))) return false;
      }
    }
  }
  return true;
}());

}  // namespace console
