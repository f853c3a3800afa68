#pragma once
// What the program sends to and asks of each family of terminals, in one table: a new terminal
// is one row. The rows decide only what is sent and asked; the key decoder accepts every
// family's keys whatever TERM says (it is often wrong inside tmux and konsole). The system's
// library reads the environment once into TerminalFacts; the table is looked up with them and
// gives the renderer and TerminalIo the TerminalTraits they work from. Every sequence a row
// can lead to is listed in sequences.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace console {

// How a terminal is told the cursor's shape.
enum class CursorStyleForm : std::uint8_t {
  None,          // no sequence known (GNU screen, dumb terminals): the shape stays as it is
  Decscusr,      // CSI n SP q
  LinuxConsole,  // CSI ? n c
};

// What the system tells of the terminal, read once at start.
struct TerminalFacts {
  std::string term;              // TERM; empty when unset
  bool inTmux = false;           // TMUX is set
  bool inScreen = false;         // STY is set (GNU screen)
  bool mltermVariable = false;   // MLTERM is set (mlterm sets it, whatever its TERM says)
  std::string colorFgBg;         // COLORFGBG ("fg;bg" or "fg;xpm;bg"), as rxvt-unicode sets it
  std::string codeset;           // the locale's character set, as nl_langinfo(CODESET) names it
  bool keysFromTerminal = true;  // the keys are read from this terminal, so replies can be read
};

// One family of terminals.
struct TerminalProfile {
  std::string_view family;
  // Erasing fills cells with the current background colour (bce). Without it every blank cell
  // of the grid is written, so that the screen is black-filled.
  bool backgroundErase;
  CursorStyleForm cursorStyle;
  // The terminal parses a DCS string, so asking for its cursor style (DECRQSS) shows nothing
  // where it has no answer; the reported style is given back at the end.
  bool askCursorStyle;
  // The cursor style given back where none was reported: 0, the terminal's default, or the
  // steady block (2) where 0 is a blinking block and the stock cursor is steady.
  char defaultCursorStyle;
  // The cursor is drawn in the default foreground, black when stock (rxvt-unicode): it is
  // asked for its cursor colour (OSC 12;?), which is light grey for the run and given back.
  bool cursorInForeground;
  // The underline cursor takes the default foreground whatever it is told (mlterm): it is
  // asked for that colour (OSC 10;?), which is light grey for the run and given back.
  bool foregroundCursor;
  // Bracketed paste (CSI ? 2004 h), so that a paste is typed and never taken as keys.
  bool bracketedPaste;
  // Mouse reports in SGR form (CSI ? 1000 h, CSI ? 1006 h), which the decoder drops: st sends
  // its wheel as Ctrl-Y and Ctrl-E to a program that takes none, and Ctrl-E deletes.
  bool mouseReports;
};

// Every row, in the order they are matched; the last matches any terminal.
std::span<const TerminalProfile> terminalProfiles();
// The row for these facts.
const TerminalProfile& profileFor(const TerminalFacts& facts);

// The TERM the page's emulator is looked up by (the web build's device gives it).
inline constexpr std::string_view kPageTerminal = "page";

// What the renderer and TerminalIo work from: a row, made to fit the facts, and what the
// terminal reported at start.
struct TerminalTraits {
  bool utf8 = true;  // glyphs of control codes and bytes 128-255 as UTF-8, else "?"
  CursorStyleForm cursorStyle = CursorStyleForm::Decscusr;
  bool backgroundErase = true;
  bool cursorInForeground = false;
  // Set: the cursor is light grey for the run and this colour is given back (OSC 12).
  std::string cursorColourBack = {};
  bool bracketedPaste = false;
  bool mouseReports = false;
  bool cursorStyleQuery = false;
  // Set: the style the terminal reported (a DECSCUSR parameter), given back at the end.
  std::string cursorStyleBack = {};
  char defaultCursorStyle = '0';
  bool foregroundCursor = false;
  // Set (mlterm's answer): the default foreground, and so the cursor, is light grey for the run
  // (every cell is drawn in colours of its own) and this colour is given back (OSC 10).
  std::string foregroundBack = {};
  // Without UTF-8: bytes 0x80-0x9F are control codes (ASCII, ISO 8859), not letters.
  bool c1Controls = true;
};

// The row for the facts, with what only the facts decide: the character set, the queries and
// modes that need the keys read from the terminal, mlterm found by its variable, and the
// cursor colour to give back that COLORFGBG names.
TerminalTraits traitsFor(const TerminalFacts& facts);

// What the locale's character set makes of the bytes from 0x80 up, as far as the keys go.
enum class CharacterSet : std::uint8_t {
  Utf8,
  // One byte a character, 0x80-0x9F control codes: ASCII (the C locale), every ISO 8859 set,
  // Thai TIS-620, and the EUC sets, whose characters use only 0x8E, 0x8F and 0xA1 up.
  C1Controls,
  // One byte a character, 0x80-0x9F letters or lead bytes too: KOI8, the Windows and IBM code
  // pages, Big5, GBK, Shift JIS, and any set not named above.
  EightBit,
};

// The set named by the locale's codeset (nl_langinfo(CODESET)): "UTF-8", "ANSI_X3.4-1968",
// "ISO-8859-5", "KOI8-R", "CP1251" and the like, in any case and with or without the dashes.
CharacterSet characterSetFor(std::string_view codeset);

// The cursor colour to give back where the cursor is drawn in the foreground: the one the
// terminal reported (`reported`), or else the palette number COLORFGBG gives for the
// foreground; empty when it is not known, and the cursor colour is then left alone.
std::string cursorColourBackFor(std::string_view reported, std::string_view colorFgBg);

}  // namespace console
