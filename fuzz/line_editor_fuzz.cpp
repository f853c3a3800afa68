// The line editor fed with arbitrary key sequences on the screen model.
//
// Input: three set-up bytes (flags: 1 shown, 2 keys arrive together, 4 key labels; start row;
// start column), then keys. A byte is a character key, except 0xFF, which makes the next byte
// n a key of Key::Kind number n % 24 (a function key's number from the rest).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/screen/key.h"
#include "console/screen/line_editor.h"
#include "console/screen/screen.h"
#include "fuzz_check.h"

namespace {

using console::Key;
using console::LineEditor;
using console::Screen;

constexpr int kKinds = static_cast<int>(Key::Kind::Unencodable) + 1;

class Keys {
 public:
  Keys(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  Key next() {
    const std::uint8_t b = data_[pos_++];
    if (b != 0xFF || !more()) return Key::character(b);
    const std::uint8_t n = data_[pos_++];
    const auto kind = static_cast<Key::Kind>(n % kKinds);
    if (kind == Key::Kind::Char) return Key::character(0xFF);
    if (kind == Key::Kind::Function)
      return Key{kind, static_cast<std::uint8_t>(1 + n / kKinds % 12)};
    return Key{kind, 0};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void checkCursors(const LineEditor& editor, const Screen& screen, bool shown) {
  FUZZ_CHECK(editor.line().size() <= LineEditor::kMaxLength);
  FUZZ_CHECK(editor.cursor() <= editor.line().size());
  FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
  // Only a prompt may leave the cursor past the last column; the editor never does.
  FUZZ_CHECK(screen.cursorColumn() >= 1 &&
             screen.cursorColumn() <= Screen::kColumns + (shown ? 0 : 1));
}

// Where the line was begun, to check what the screen shows of it.
struct Origin {
  long cell;
  std::uint64_t scrolls;
};

// Every character of a placed line that is still in the text window shows on the screen.
void checkShown(const LineEditor& editor, const Screen& screen, const Origin& origin) {
  const long shift = static_cast<long>(screen.scrolls() - origin.scrolls) * Screen::kColumns;
  for (std::size_t i = 0; i < editor.line().size(); ++i) {
    const long cell = origin.cell + static_cast<long>(i) - shift;
    if (cell < 0) continue;
    const int row = static_cast<int>(cell / Screen::kColumns) + 1;
    const int column = static_cast<int>(cell % Screen::kColumns) + 1;
    FUZZ_CHECK(row <= Screen::kWindowBottom);
    FUZZ_CHECK(screen.at(row, column).ch == static_cast<std::uint8_t>(editor.line()[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool shown = (data[0] & 1) != 0;
  const bool batched = (data[0] & 2) != 0;
  Screen screen;
  screen.setKeyLabels((data[0] & 4) != 0);
  // A line starts where its prompt ended: any row, column 1 to 81.
  screen.place(1 + data[1] % Screen::kRows, 1 + data[2] % (Screen::kColumns + 1));
  Keys keys(data + 3, size - 3);

  // Lines follow one another as in line input: each Enter ends the row.
  while (keys.more()) {
    const bool inWindow = screen.cursorRow() <= Screen::kWindowBottom;
    LineEditor editor(screen, shown);
    const Origin origin{
        (screen.cursorRow() - 1) * long{Screen::kColumns} + screen.cursorColumn() - 1,
        screen.scrolls()};
    checkCursors(editor, screen, shown);
    std::optional<LineEditor::Outcome> end;
    while (keys.more() && !end) {
      const Key key = keys.next();
      const LineEditor::Outcome outcome = editor.feed(key, batched && keys.more());
      checkCursors(editor, screen, shown);
      (void)editor.takeBells();
      if (outcome != LineEditor::Outcome::Editing) end = outcome;
    }
    editor.finishAtEnd();
    checkCursors(editor, screen, shown);
    FUZZ_CHECK(editor.cursor() == editor.line().size());
    if (shown && inWindow) checkShown(editor, screen, origin);
    if (end == LineEditor::Outcome::Break) break;
    screen.endLine();
  }
  return 0;
}
