#pragma once
// Turns changes of the screen model into terminal output. Pure: it keeps a copy of what the
// terminal shows and returns the bytes that bring the terminal up to date; the caller writes them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/platform/leave_state.h"
#include "console/screen/screen.h"

namespace console {

// How a terminal is told the cursor's shape.
enum class CursorStyleForm : std::uint8_t {
  None,          // no sequence known (GNU screen, dumb terminals): the shape stays as it is
  Decscusr,      // CSI n SP q
  LinuxConsole,  // CSI ? n c
};

// Which form the terminal named by TERM understands; `inTmux` and `inScreen` tell whether the
// multiplexers' own variables are set (tmux names itself "screen" by default).
CursorStyleForm cursorStyleFor(std::string_view term, bool inTmux, bool inScreen);

// Whether erasing fills cells with the current background colour (bce). GNU screen's and
// vt100's terminal types say they do not; tmux does, whatever its TERM says.
bool backgroundEraseFor(std::string_view term, bool inTmux, bool inScreen);

// The cursor style that gives a terminal its own shape back when it reported none at start:
// 0, its default, in most; rxvt-unicode takes 0 as a blinking block, and its stock cursor is
// a steady block (2).
char cursorStyleResetFor(std::string_view term);

// rxvt-unicode draws the cursor in its default foreground, black with its stock colours, so
// the cursor vanishes on the program's black. The colour to give back afterwards: the one the
// terminal reported (`reported`), or else the palette number COLORFGBG gives for the
// foreground; empty when it is not known, and the cursor colour is then left alone.
bool cursorDrawnInForeground(std::string_view term);
std::string cursorColourBackFor(std::string_view term, std::string_view reported,
                                std::string_view colorFgBg);

// mlterm draws its underline cursor in its default foreground (black when stock, so unseen on
// the program's black), whatever cursor colour it is told: OSC 12 and OSC 112 change nothing.
// It answers OSC 10;? though, and takes that answer back by OSC 10. Found by TERM or by the
// MLTERM variable it sets (its TERM may say xterm); not inside tmux or GNU screen, which keep
// the default foreground of their own.
bool mltermForegroundCursor(std::string_view term, bool mltermVariable, bool inTmux, bool inScreen);

struct TerminalTraits {
  bool utf8 = true;  // glyphs of control codes and bytes 128-255 as UTF-8, else "?"
  CursorStyleForm cursorStyle = CursorStyleForm::Decscusr;
  // Without it every blank of the grid is written, so that it is black too.
  bool backgroundErase = true;
  // The terminal draws the cursor in its foreground colour (rxvt-unicode): ask it for the
  // cursor colour at start, to know what to give back.
  bool cursorInForeground = false;
  // Set: the cursor is light grey for the run and this colour is given back (OSC 12).
  std::string cursorColourBack = {};
  // Modes set for the run: bracketed paste (CSI ? 2004 h), so that a paste is typed and never
  // taken as keys; mouse reports in SGR form (CSI ? 1000 h, CSI ? 1006 h), which the decoder
  // drops.
  bool bracketedPaste = false;
  bool mouseReports = false;
  // The terminal is asked for its cursor style at start (DECRQSS). Set: the style it reported
  // (a DECSCUSR parameter), given back instead of CSI 0 SP q.
  bool cursorStyleQuery = false;
  std::string cursorStyleBack = {};
  // Otherwise this style is given back (cursorStyleResetFor).
  char cursorStyleReset = '0';
  // mlterm: ask it for its default foreground at start.
  bool foregroundCursor = false;
  // Set (mlterm's answer): the default foreground, and so the cursor, is light grey for the run
  // (every cell is drawn in colours of its own) and this colour is given back (OSC 10).
  std::string foregroundBack = {};
  // Without UTF-8: bytes 0x80-0x9F are control codes (ASCII, ISO 8859), not letters.
  bool c1Controls = true;
};

struct TerminalSize {
  int rows = 25;
  int columns = 80;
  bool operator==(const TerminalSize&) const = default;
};

// A move of the terminal's cursor, in terminal coordinates.
struct CursorMove {
  int fromRow;     // 0: unknown
  int fromColumn;  // 0: unknown (after printing in the last column the terminal waits to wrap)
  int toRow;
  int toColumn;
  int regionBottom;  // the scroll region's last row; 0: the whole screen, -1: unknown
};

// Appends the fewest bytes that make the move: a cursor position, or a relative move where that
// is shorter. `shownRow` holds what the terminal shows on the target row from column 1 on, so
// that writing those cells again can be the move.
void appendCursorMove(const CursorMove& move, std::span<const Cell> shownRow, bool utf8,
                      std::string& out);

// The bytes shown for a cell holding `byte`: printable ASCII as it is, the others as code page
// 437 glyphs in UTF-8, or "?" without UTF-8.
std::string_view cellGlyph(std::uint8_t byte, bool utf8);

class Renderer {
 public:
  // `cursorRow`/`cursorColumn`: where the terminal's cursor stands at start, 0 when unknown.
  explicit Renderer(TerminalTraits traits, int cursorRow = 0, int cursorColumn = 0);

  // Appends the bytes that make a terminal of `size` show `screen`.
  void render(const Screen& screen, TerminalSize size, std::string& out);
  // The end: draws what is left, puts the cursor on the console's cursor and gives back
  // every mode the renderer changed, the terminal's own colours included: a cleared screen is
  // erased in them, and text left is drawn again in them, the key-label line taken out.
  // Afterwards the renderer starts afresh.
  void finish(const Screen& screen, TerminalSize size, std::string& out);
  // The bytes that give back the modes changed so far (scroll region, colours, cursor shape
  // and visibility, bracketed paste, mouse reports); safe to send at any moment.
  std::string restoreSequence() const;
  void appendRestoreSequence(std::string& out) const;
  // For an end the program did not choose (a signal), as of the last drawing: the restore
  // sequence with the scroll region given back in any case, the text drawn again in the
  // terminal's own colours without the key-label line, then the cursor to column 1 of the row
  // below the lowest row with text, so that what the shell writes next gets a row of its own;
  // the screen scrolls when that row was the bottom one. Appended to `out`.
  void appendLeaveSequence(std::string& out) const;
  // The same as data (leave_state.h), kept up to date by each drawing row by row, and the
  // rows of it changed since the last take (with kLeaveSettingsChanged for the rest).
  const LeaveState& leaveState() const { return leave_; }
  std::uint32_t takeLeaveChanges();
  // The state built afresh from what the terminal shows: the one kept step by step must
  // always give the same bytes.
  LeaveState freshLeaveState() const;
  // The terminal's content and modes are no longer known (after a stop): redraw in full.
  void invalidate();

  // The bytes shown for a cell holding `byte`.
  std::string_view glyph(std::uint8_t byte) const;

 private:
  using Grid = std::array<Screen::Row, Screen::kRows>;

  // What a drawing does with a shown cursor: show it in its shape, or only put it in place (at
  // the end, where the restore sequence gives back the shape and the visibility).
  enum class CursorUse : std::uint8_t { Show, PlaceOnly };
  void draw(const Screen& screen, TerminalSize size, CursorShape shape, CursorUse use,
            std::string& out);
  void fullClear(std::string& out);
  void scroll(int count, std::string& out);
  void drawRow(const Screen& screen, int gridRow, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void print(const Cell& cell, int gridRow, int gridColumn, std::string& out);
  void setRegion(int bottom, std::string& out);
  // What terminal row `row` shows, for the leave state: the key-label line's characters out.
  void captureRow(int row, LeaveState::TextRow& into) const;
  void updateLeave(bool labels, bool everyRow);
  void appendRestoreHead(std::string& out) const;

  TerminalTraits traits_;

  // What the terminal shows, in grid coordinates, for the part inside the viewport.
  Grid front_{};
  // Grid rows whose blanks the terminal erased in its default colours (no bce): draw them all.
  std::array<bool, Screen::kRows> unpainted_{};
  bool frontValid_ = true;   // at start the terminal is taken as it is
  bool frontKnown_ = false;  // every cell of front_ is what the terminal shows (a full redraw)
  std::uint64_t clears_ = 0;
  std::uint64_t scrolls_ = 0;
  std::array<std::uint32_t, Screen::kRows> drawnChanges_{};  // the rows' change counts drawn
  TerminalSize size_{};
  int top_ = 1;   // grid row shown on terminal row 1
  int left_ = 1;  // grid column shown on terminal column 1
  int visibleRows_ = Screen::kRows;
  int visibleColumns_ = Screen::kColumns;

  // The terminal's cursor (terminal coordinates); column 0 = unknown (after printing in the
  // last column the terminal waits to wrap), row 0 = unknown.
  int row_ = 0;
  int column_ = 0;
  bool cursorVisible_ = true;
  CursorShape shapeSent_ = CursorShape::Hidden;  // Hidden: none sent, the terminal's own
  bool coloursSet_ = false;
  bool modesSet_ = false;  // bracketed paste and mouse reports, where the terminal takes them
  // The restore sequence's end, by whether a shape was sent (1) and the modes set (2): the
  // shape and the modes given back, and the cursor shown.
  std::array<std::string, 4> restoreTails_;
  int regionBottom_ = 0;  // 0: the whole screen; -1: unknown
  bool moved_ = false;    // the cursor was moved during this step
  bool printed_ = false;  // cells were drawn or erased during this step

  LeaveState leave_{};
  std::uint32_t leaveChanges_ = kLeaveRows | kLeaveSettingsChanged;
  std::uint32_t changedRows_ = 0;  // terminal rows drawRow changed during this step
  bool labels_ = false;            // the key-label line was on at the last drawing
  int leaveModes_ = -1;            // what head and tail were built for
};

}  // namespace console
