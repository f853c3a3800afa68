// The modes set for the run (bracketed paste, st's mouse reports) and the cursor style given
// back: which terminal types get them, and that every way out turns off what a drawing
// turned on.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/screen/screen.h"
#include "console/terminal/renderer.h"

namespace console {
namespace {

// Checks mode and cursor style handling by counting escape sequences in what the renderer
// produces. The type tests map terminal names to abilities; the renderer tests take abilities
// directly as TerminalTraits. A renderer sends the modes with its first drawing and remembers that
// they are on, so its restore and leave sequences turn off only what was turned on. invalidate
// makes the next render send them again, and finish turns them off for good.
constexpr std::string_view kPasteOn = "\x1b[?2004h", kPasteOff = "\x1b[?2004l";
// Mode 1000 asks for button reports and 1006 selects their SGR form. They are turned off in the
// reverse order, and since the whole string is searched for, that order is part of the check.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h",
                           kMouseOff = "\x1b[?1006l\x1b[?1000l";

// Counting rather than just finding lets the tests tell a sequence sent once from one sent twice
// or not at all.
int count(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The underline shape gives the renderer a cursor style to send, which the style test needs before
// it can check that one is given back.
Screen promptScreen() {
  Screen screen;
  screen.clear();
  screen.place(24, 1);
  screen.putText("What would you like?");
  screen.setCursorShape(CursorShape::Underline);
  return screen;
}

// Starts from an empty string, so the result holds the leave sequence alone. The renderer is const
// here: asking does not mark the modes as off, and the tests can ask repeatedly.
std::string leaveSequence(const Renderer& renderer) {
  std::string out;
  renderer.appendLeaveSequence(out);
  return out;
}

TEST(RendererModes, OnForTheRunAndOffOnEveryWayOut) {
  for (const bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "paste and mouse" : "paste");
    TerminalTraits traits;
    traits.bracketedPaste = true;
    traits.mouseReports = mouse;
    const int mouseCount = mouse ? 1 : 0;
    Renderer renderer(traits, 1, 1);
    Screen screen = promptScreen();
    // Nothing on yet: nothing to turn off.
    EXPECT_EQ(count(renderer.restoreSequence(), "\x1b[?2004"), 0);
    EXPECT_EQ(count(leaveSequence(renderer), "\x1b[?1000"), 0);

    std::string first;
    renderer.render(screen, {25, 80}, first);
    EXPECT_EQ(count(first, kPasteOn), 1);
    EXPECT_EQ(count(first, kMouseOn), mouseCount);
    // What a signal handler sends, and what a stop sends, turn them off.
    for (const std::string& restore : {renderer.restoreSequence(), leaveSequence(renderer)}) {
      EXPECT_EQ(count(restore, kPasteOff), 1);
      EXPECT_EQ(count(restore, kMouseOff), mouseCount);
      // The modes go off before the cursor is shown again. The prefix finds the paste sequence,
      // which the count above has shown to be there.
      EXPECT_LT(restore.find("\x1b[?200"), restore.find("\x1b[?25h")) << "after the modes";
    }
    // Changes a cell so that the second render has something to draw; even then the modes must not
    // be repeated.
    screen.putText("x");
    std::string second;
    renderer.render(screen, {25, 80}, second);
    EXPECT_EQ(count(second, "\x1b[?2004"), 0) << "sent once";
    EXPECT_EQ(count(second, "\x1b[?1000"), 0);

    // Continued after a stop, whose restore turned them off: on again with the redrawing.
    renderer.invalidate();
    std::string redrawn;
    renderer.render(screen, {25, 80}, redrawn);
    EXPECT_EQ(count(redrawn, kPasteOn), 1);
    EXPECT_EQ(count(redrawn, kMouseOn), mouseCount);

    std::string last;
    // finish both draws and turns the modes off. It must also record that, or a restore sequence
    // asked for later would turn them off a second time.
    renderer.finish(screen, {25, 80}, last);
    EXPECT_EQ(count(last, kPasteOn), 0);
    EXPECT_EQ(count(last, kPasteOff), 1);
    EXPECT_EQ(count(last, kMouseOff), mouseCount);
    EXPECT_EQ(count(renderer.restoreSequence(), "\x1b[?2004"), 0) << "nothing left on";
  }
}

TEST(RendererModes, NoneWhereTheTerminalDoesNotTakeThem) {
  Renderer renderer(TerminalTraits{}, 1, 1);
  Screen screen = promptScreen();
  // One string collects the output of the first drawing, the leaving, the redrawing and the end,
  // so a mode sent at any of these points is caught.
  std::string out;
  renderer.render(screen, {25, 80}, out);
  out += leaveSequence(renderer);
  renderer.invalidate();
  renderer.render(screen, {25, 80}, out);
  renderer.finish(screen, {25, 80}, out);
  EXPECT_EQ(count(out, "\x1b[?2004"), 0);
  // The shortened prefix matches both 1000 and 1006, whether turned on or off.
  EXPECT_EQ(count(out, "\x1b[?100"), 0);
}

// The style the terminal reported at start is given back; without a report, the default.
TEST(RendererModes, TheReportedCursorStyleIsGivenBack) {
  for (const char* reported : {"2", "0", "5", ""}) {
    SCOPED_TRACE(reported);
    TerminalTraits traits;
    traits.cursorStyleBack = reported;
    Renderer renderer(traits, 1, 1);
    Screen screen = promptScreen();
    std::string out;
    renderer.render(screen, {25, 80}, out);
    // The underline style must really have been sent, since the checks below are about undoing it.
    ASSERT_NE(out.find("\x1b[3 q"), std::string::npos);
    // A reported "5" must come back as "\x1b[5 q"; an empty report falls back to "\x1b[0 q", the
    // terminal's default.
    const std::string back = std::string("\x1b[") + (*reported ? reported : "0") + " q";
    // Counting every " q" shows that a single style is sent; the next check shows that it is the
    // right one.
    EXPECT_EQ(count(leaveSequence(renderer), " q"), 1);
    EXPECT_EQ(count(leaveSequence(renderer), back), 1);
    std::string last;
    renderer.finish(screen, {25, 80}, last);
    // The final drawing must not send the underline again beside the style given back, so one
    // style sequence is all it may hold.
    EXPECT_EQ(count(last, " q"), 1);
    EXPECT_EQ(count(last, back), 1);
  }
}

}  // namespace
}  // namespace console
