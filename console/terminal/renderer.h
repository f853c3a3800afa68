#pragma once
// Turns changes of the screen model into terminal output. Pure: it keeps a copy of what the
// terminal shows and returns the bytes that bring the terminal up to date; the caller writes them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/screen/screen.h"
#include "console/terminal/leave_state.h"
#include "console/terminal/terminal_profile.h"

namespace console {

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
