// A paste as the key decoder feeds it: what the text's plain bytes type, the brackets that
// open and close it (only the 7-bit end closes it), and the wait that ends a paste whose end
// was lost.

#include "console/terminal/paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/visible.h"

namespace console {
namespace {

using testing_support::visible;

constexpr Key c(int code) {
  return Key::character(static_cast<std::uint8_t>(code));
}
const Key enter = c(13);

std::vector<Key> typed(Paste& paste, const std::string& text) {
  std::vector<Key> keys;
  for (char ch : text) paste.text(static_cast<std::uint8_t>(ch), keys);
  return keys;
}

TEST(Paste, TextTypesCharactersTabAndOneEnterPerLineEnd) {
  const struct {
    std::string text;
    std::vector<Key> keys;
  } cases[] = {
      {"12\r3\r", {c('1'), c('2'), enter, c('3'), enter}},
      {"12\n3\n", {c('1'), c('2'), enter, c('3'), enter}},
      {"12\r\n3\r\n", {c('1'), c('2'), enter, c('3'), enter}},
      {"\n\r", {enter, enter}},  // LF CR is two line ends
      {"\r\r\n\n", {enter, enter, enter}},
      {"\r\n\r\n", {enter, enter}},
      {"a\tb", {c('a'), c(9), c('b')}},
      {" ~", {c(' '), c('~')}},  // the ends of the printable range
      // Every other control code is dropped: it would break off, erase or clear.
      {"x\x03\x05\x7f\x08\x0b\x0c\x15\x14\x12\x1f" + std::string(1, '\0') + "y", {c('x'), c('y')}},
      {"\r\x03\n", {enter, enter}},  // a dropped byte between them parts CR and LF too
      {"", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(visible(test.text));
    Paste paste;
    paste.bracket(true, false);
    EXPECT_EQ(typed(paste, test.text), test.keys);
    EXPECT_TRUE(paste.active());
  }
}

// A byte the decoder takes elsewhere (an escape sequence, a UTF-8 character) stands between a
// CR and an LF: they are two line ends. So does a paste's start, and a new paste.
TEST(Paste, AnythingBetweenCrAndLfMakesTwoLineEnds) {
  Paste paste;
  paste.bracket(true, false);
  EXPECT_EQ(typed(paste, "a\r"), (std::vector<Key>{c('a'), enter}));
  paste.interrupt();
  EXPECT_EQ(typed(paste, "\nb\r"), (std::vector<Key>{enter, c('b'), enter}));
  paste.bracket(true, false);  // a start inside the paste
  EXPECT_EQ(typed(paste, "\n\r"), (std::vector<Key>{enter, enter}));
  paste.bracket(false, false);
  paste.bracket(true, false);
  EXPECT_EQ(typed(paste, "\n"), (std::vector<Key>{enter}));
}

TEST(Paste, OnlyTheSevenBitEndEndsIt) {
  struct Bracket {
    bool start, eightBit;
  };
  const struct {
    const char* name;
    std::vector<Bracket> before;  // brought it to the state the bracket meets
    Bracket bracket;
    bool active, dropped;
  } cases[] = {
      {"the start", {}, {true, false}, true, true},
      {"an 8-bit start", {}, {true, true}, true, true},
      {"the end", {{true, false}}, {false, false}, false, true},
      {"an 8-bit end inside", {{true, false}}, {false, true}, true, false},
      {"an 8-bit start inside", {{true, false}}, {true, true}, true, false},
      {"a start inside", {{true, false}}, {true, false}, true, true},
      {"an end outside", {}, {false, false}, false, true},
      {"an 8-bit end outside", {}, {false, true}, false, true},
      {"the end after an 8-bit one", {{true, true}, {false, true}}, {false, false}, false, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Paste paste;
    for (const Bracket& b : test.before) paste.bracket(b.start, b.eightBit);
    (void)paste.takeDropped();
    paste.bracket(test.bracket.start, test.bracket.eightBit);
    EXPECT_EQ(paste.active(), test.active);
    EXPECT_EQ(paste.takeDropped(), test.dropped);
    EXPECT_FALSE(paste.takeDropped());
  }
}

TEST(Paste, TheWaitEndsAPasteWhoseEndWasLost) {
  Paste paste;
  paste.timeout();  // nothing to end
  EXPECT_FALSE(paste.active());
  EXPECT_FALSE(paste.takeDropped());

  paste.bracket(true, false);
  EXPECT_EQ(typed(paste, "ab\r"), (std::vector<Key>{c('a'), c('b'), enter}));
  (void)paste.takeDropped();
  paste.timeout();
  EXPECT_FALSE(paste.active());
  EXPECT_TRUE(paste.takeDropped());
  // The next paste starts afresh: its LF is a line end of its own.
  paste.bracket(true, false);
  EXPECT_EQ(typed(paste, "\n"), (std::vector<Key>{enter}));
}

}  // namespace
}  // namespace console
