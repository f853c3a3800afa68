// Pastes at the menu on an 80x25 pseudo-terminal: the text's own 8-bit look-alikes of the
// paste's end end nothing, and after a paste whose end never came the keys decode whole.

#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"

namespace pty_test {
namespace {

const std::string kPrompt = "What would you like to do today Master ?";
const std::string kPaste = "\x1b[200~", kPasteEnd = "\x1b[201~";

// The menu line holds `typed` with the cursor behind it, and nothing else was typed.
bool lineIs(const Session& session, const std::string& typed, int cursorBack = 0) {
  return session.row(24) == kPrompt + (typed.empty() ? "" : " " + typed) &&
         session.cursorColumn() == 42 + static_cast<int>(typed.size()) - cursorBack &&
         session.cursor().visible;
}

TEST(Paste, EndsOnlyAtItsEndAndNeverEatsTheKeysAfterIt) {
  Session session;
  ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
  ASSERT_TRUE(session.waitUntil([&] { return session.cursor().visible; }));

  // U+009B and a raw 0x9B with the rest of an end: text, so the Ctrl-C and the DEL after them
  // are pasted control codes, dropped; the program neither breaks off nor erases.
  session.send(kPaste + "a\xc2\x9b" + "201~\x03" + "b" + kPasteEnd);
  session.send(kPaste + "c\x9b" + "201~\x7f" + "d" + kPasteEnd);
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, "abcd"); })) << session.dump();

  // A paste whose end never comes ends at the wait: after a quiet, Left, Left and a letter
  // overwrite the «b»; Esc clears the line and the letter after it is typed.
  session.send("\x1b");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); })) << session.row(24);
  session.send(kPaste + "abc");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, "abc"); })) << session.row(24);
  session.drain(500);
  session.send("\x1b[D\x1b[DX");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, "aXc", 1); })) << session.row(24);
  session.send("\x1b");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); })) << session.row(24);
  session.send(kPaste + "abc");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, "abc"); })) << session.row(24);
  session.drain(500);
  session.send("\x1b");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); })) << session.row(24);
  session.send("x");
  EXPECT_TRUE(session.waitUntil([&] { return lineIs(session, "x"); })) << session.row(24);
}

}  // namespace
}  // namespace pty_test
