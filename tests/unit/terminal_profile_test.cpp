// What each family of terminals gets: the list of the profile table, looked up with the facts
// the system gives, and what only the facts decide on top of a row.

#include "console/terminal/terminal_profile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace console {
namespace {

using Form = CursorStyleForm;

TerminalFacts termFacts(std::string term, bool inTmux = false, bool inScreen = false) {
  TerminalFacts facts;
  facts.term = std::move(term);
  facts.inTmux = inTmux;
  facts.inScreen = inScreen;
  facts.codeset = "UTF-8";
  return facts;
}

// Every family, with the TERM values (and multiplexer variables) that find it.
TEST(TerminalProfile, WhatEachFamilyGets) {
  const struct {
    const char* term;
    bool inTmux, inScreen;
    std::string_view family;
    bool erase;
    Form form;
    bool ask;
    char style;
    bool cursorColour, foreground, paste, mouse;
  } cases[] = {
      // clang-format off
      // term                     tmux   screen  family            bce    form              ask    dflt  fgcur  fgdef  paste  mouse
      {"xterm-256color", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"xterm", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"xterm-kitty", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"vte-256color", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"gnome-256color", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"konsole-256color", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"alacritty", false, false, "xterm family", true, Form::Decscusr, true, '0', false, false, true, false},
      {"rxvt-unicode-256color", false, false, "rxvt", true, Form::Decscusr, true, '2', true, false, true, false},
      {"rxvt", false, false, "rxvt", true, Form::Decscusr, true, '2', true, false, true, false},
      {"st-256color", false, false, "st", true, Form::Decscusr, true, '0', false, false, true, true},
      {"st", false, false, "st", true, Form::Decscusr, true, '0', false, false, true, true},
      {"stterm-256color", false, false, "st", true, Form::Decscusr, true, '0', false, false, true, true},
      {"mlterm", false, false, "mlterm", true, Form::Decscusr, true, '0', false, true, true, false},
      {"tmux-256color", true, false, "tmux", true, Form::Decscusr, true, '0', false, false, true, false},
      // tmux names itself "screen" by default; GNU screen inside tmux is the nearer one.
      {"screen", true, false, "tmux as screen", true, Form::Decscusr, false, '0', false, false, true, false},
      {"screen", true, true, "screen", false, Form::None, false, '0', false, false, true, false},
      {"screen", false, true, "screen", false, Form::None, false, '0', false, false, true, false},
      {"screen-256color", false, false, "screen", false, Form::None, false, '0', false, false, true, false},
      {"screen.xterm-256color", false, true, "screen", false, Form::None, false, '0', false, false, true, false},
      {"linux", false, false, "linux", true, Form::LinuxConsole, false, '0', false, false, false, false},
      {"vt100", false, false, "vt100", false, Form::None, false, '0', false, false, false, false},
      // The VT100 to VT420 have no cursor styles; the VT510 and later do.
      {"vt100-am", false, false, "vt102 to vt420", true, Form::None, false, '0', false, false, false, false},
      {"vt102", false, false, "vt102 to vt420", true, Form::None, false, '0', false, false, false, false},
      {"vt220", false, false, "vt102 to vt420", true, Form::None, false, '0', false, false, false, false},
      {"vt420", false, false, "vt102 to vt420", true, Form::None, false, '0', false, false, false, false},
      {"vt520", false, false, "other", true, Form::Decscusr, false, '0', false, false, false, false},
      {"vt525", false, false, "other", true, Form::Decscusr, false, '0', false, false, false, false},
      {"dumb", false, false, "dumb", true, Form::None, false, '0', false, false, false, false},
      {"", false, false, "dumb", true, Form::None, false, '0', false, false, false, false},
      {"sun", false, false, "other", true, Form::Decscusr, false, '0', false, false, false, false},
      {"stv52", false, false, "other", true, Form::Decscusr, false, '0', false, false, false, false},
      {"page", false, false, "page", true, Form::Decscusr, false, '0', false, false, false, false},
      // clang-format on
  };
  std::set<std::string_view> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " tmux " + std::to_string(c.inTmux) + " screen " +
                 std::to_string(c.inScreen));
    const TerminalProfile& row = profileFor(termFacts(c.term, c.inTmux, c.inScreen));
    seen.insert(row.family);
    EXPECT_EQ(row.family, c.family);
    const TerminalTraits traits = traitsFor(termFacts(c.term, c.inTmux, c.inScreen));
    EXPECT_EQ(traits.backgroundErase, c.erase);
    EXPECT_EQ(traits.cursorStyle, c.form);
    EXPECT_EQ(traits.cursorStyleQuery, c.ask);
    EXPECT_EQ(traits.defaultCursorStyle, c.style);
    EXPECT_EQ(traits.cursorInForeground, c.cursorColour);
    EXPECT_EQ(traits.foregroundCursor, c.foreground);
    EXPECT_EQ(traits.bracketedPaste, c.paste);
    EXPECT_EQ(traits.mouseReports, c.mouse);
  }
  // A new row comes with a case of its own.
  for (const TerminalProfile& row : terminalProfiles()) {
    EXPECT_TRUE(seen.contains(row.family)) << "no case finds the row " << row.family;
  }
}

TEST(TerminalProfile, OnlyAStyleTheTerminalTakesIsAskedFor) {
  for (const TerminalProfile& row : terminalProfiles()) {
    if (row.askCursorStyle) {
      EXPECT_EQ(row.cursorStyle, Form::Decscusr) << row.family;
    }
  }
}

// The modes and the query need the keys read back from the terminal.
TEST(TerminalProfile, KeysFromElsewhereGetNoModeAndNoQuery) {
  for (const char* term : {"xterm-256color", "st-256color", "rxvt-unicode", "mlterm"}) {
    TerminalFacts facts = termFacts(term);
    facts.keysFromTerminal = false;
    const TerminalTraits traits = traitsFor(facts);
    EXPECT_FALSE(traits.bracketedPaste) << term;
    EXPECT_FALSE(traits.mouseReports) << term;
    EXPECT_FALSE(traits.cursorStyleQuery) << term;
    EXPECT_EQ(traits.cursorStyle, traitsFor(termFacts(term)).cursorStyle) << term;
  }
}

TEST(TerminalProfile, MltermIsFoundByItsVariableUnlessAMultiplexerIsBetween) {
  const struct {
    const char* term;
    bool inTmux, inScreen, foreground;
  } cases[] = {
      {"xterm", false, false, true},  // mlterm's TERM may say xterm
      {"xterm-256color", false, false, true}, {"tmux-256color", true, false, false},
      {"screen", true, false, false},         {"screen", false, true, false},
      {"rxvt-unicode", false, false, false},  // draws its cursor its own way
  };
  for (const auto& c : cases) {
    TerminalFacts facts = termFacts(c.term, c.inTmux, c.inScreen);
    facts.mltermVariable = true;
    EXPECT_EQ(traitsFor(facts).foregroundCursor, c.foreground) << c.term;
  }
}

TEST(TerminalProfile, TheCharacterSetDecidesUtf8AndTheC1Bytes) {
  TerminalFacts facts = termFacts("xterm");
  facts.codeset = "ISO-8859-15";
  EXPECT_FALSE(traitsFor(facts).utf8);
  EXPECT_TRUE(traitsFor(facts).c1Controls);
  facts.codeset = "KOI8-R";
  EXPECT_FALSE(traitsFor(facts).c1Controls);
  facts.codeset = "utf8";
  EXPECT_TRUE(traitsFor(facts).utf8);
}

TEST(TerminalProfile, CursorColourBackIsTheReportOrThePaletteNumberOfTheForeground) {
  const struct {
    const char* reported;
    const char* colorFgBg;
    const char* back;
  } cases[] = {
      {"", "0;default;15", "0"},  // stock: black on white
      {"", "15;0", "15"},
      {"", "07;0", "07"},
      {"rgb:1234/5678/9abc", "0;default;15", "rgb:1234/5678/9abc"},
      {"", "default;default;0", ""},  // a foreground of its own: unknown
      {"", "", ""},
      {"", "16;0", ""},
      {"", "x;0", ""},
      {"", "123;0", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cursorColourBackFor(c.reported, c.colorFgBg), c.back)
        << c.reported << " " << c.colorFgBg;
  }
  // Only where the cursor is drawn in the foreground is a colour given back.
  TerminalFacts facts = termFacts("rxvt-unicode");
  facts.colorFgBg = "0;15";
  EXPECT_EQ(traitsFor(facts).cursorColourBack, "0");
  facts.term = "xterm-256color";
  EXPECT_EQ(traitsFor(facts).cursorColourBack, "");
}

}  // namespace
}  // namespace console
