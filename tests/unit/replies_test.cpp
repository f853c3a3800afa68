// The terminal's replies as the key decoder hands them on: which complete CSI sequences are
// replies, the OSC and DCS strings byte by byte with their ends and their limit, and what is
// taken while a report is awaited.

#include "console/terminal/replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "support/visible.h"

namespace console {
namespace {

using testing_support::visible;

using Step = ReplyRecogniser::StringStep;
using Introducer = ReplyRecogniser::Introducer;

const std::string E = "\x1b", nul(1, '\0');

CsiSequence csi(std::uint8_t final, int count, int first, int second) {
  return {final, count, first, second, true, false, false};
}

TEST(Replies, WhichCsiSequencesAreReplies) {
  CsiSequence marked = csi('R', 2, 3, 4), mouse = csi('M', 3, 0, 10), eightBit = csi('R', 2, 1, 2);
  marked.plain = false;
  mouse.plain = false;
  mouse.mouse = true;
  eightBit.eightBit = true;
  CsiSequence mouseUp = mouse, mouseOther = mouse;
  mouseUp.final = 'm';
  mouseOther.final = 'c';
  const struct {
    const char* name;
    CsiSequence sequence;
    bool awaited;
    bool reply;
    std::optional<std::pair<int, int>> position;
  } cases[] = {
      {"a position, awaited", csi('R', 2, 12, 40), true, true, std::pair{12, 40}},
      {"a position, late", csi('R', 2, 12, 40), false, true, std::nullopt},
      {"row 1, column 1", csi('R', 2, 1, 1), false, true, std::nullopt},
      {"Shift-F3", csi('R', 2, 1, 2), false, false, std::nullopt},
      {"Ctrl-Alt-Shift-F3", csi('R', 2, 1, 8), false, false, std::nullopt},
      {"row 1, column 9", csi('R', 2, 1, 9), false, true, std::nullopt},
      {"Shift-F3's form, awaited", csi('R', 2, 1, 2), true, true, std::pair{1, 2}},
      {"Shift-F3's form in 8 bits", eightBit, false, true, std::nullopt},
      {"F3", csi('R', 0, 0, 0), false, false, std::nullopt},
      {"three parameters", csi('R', 3, 1, 2), true, false, std::nullopt},
      {"a marker", marked, true, false, std::nullopt},
      {"a mouse press", mouse, false, true, std::nullopt},
      {"a mouse release", mouseUp, false, true, std::nullopt},
      {"'<' with another final", mouseOther, false, false, std::nullopt},
      {"st's Ctrl-Delete", csi('M', 0, 0, 0), false, false, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ReplyRecogniser replies(true, true);
    replies.expectCursorReport(test.awaited);
    EXPECT_EQ(replies.csi(test.sequence), test.reply);
    EXPECT_EQ(replies.takeCursorReport(), test.position);
    // Only a reply that is not taken as the position counts as dropped.
    EXPECT_EQ(replies.takeDropped(), test.reply && !test.position);
  }
}

TEST(Replies, OnlyTheFirstAwaitedPositionIsTaken) {
  ReplyRecogniser replies(true, true);
  replies.expectCursorReport(true);
  EXPECT_TRUE(replies.csi(csi('R', 2, 3, 4)));
  EXPECT_TRUE(replies.csi(csi('R', 2, 5, 6)));  // dropped: the wait ended with the first
  EXPECT_TRUE(replies.takeDropped());
  EXPECT_EQ(replies.takeCursorReport(), (std::pair{3, 4}));
  EXPECT_EQ(replies.takeCursorReport(), std::nullopt);
  EXPECT_FALSE(replies.csi(csi('R', 2, 1, 2)));  // Shift-F3 again

  // Awaiting again forgets what was not taken, of every kind.
  replies.expectCursorReport(true);
  replies.startString(false, '1');
  for (char ch : "2;red\a") replies.stringByte(static_cast<std::uint8_t>(ch));
  replies.startString(true, '1');
  for (char ch : "$r2 q\a") replies.stringByte(static_cast<std::uint8_t>(ch));
  EXPECT_TRUE(replies.csi(csi('R', 2, 7, 8)));
  replies.expectCursorReport(true);
  EXPECT_EQ(replies.takeCursorReport(), std::nullopt);
  EXPECT_EQ(replies.takeCursorColourReport(), std::nullopt);
  EXPECT_EQ(replies.takeCursorStyleReport(), std::nullopt);
  // Giving up the wait keeps what came; a late position is dropped.
  EXPECT_TRUE(replies.csi(csi('R', 2, 9, 10)));
  replies.expectCursorReport(false);
  EXPECT_TRUE(replies.csi(csi('R', 2, 11, 12)));
  EXPECT_EQ(replies.takeCursorReport(), (std::pair{9, 10}));
}

TEST(Replies, EightBitIntroducers) {
  EXPECT_EQ(ReplyRecogniser::eightBit(0x9B), Introducer::Csi);
  EXPECT_EQ(ReplyRecogniser::eightBit(0x9D), Introducer::Osc);
  EXPECT_EQ(ReplyRecogniser::eightBit(0x90), Introducer::Dcs);
  for (std::uint32_t c : {0x9Cu, 0x9Au, 0x9Eu, 0x80u, 0x9Fu, 0x1Bu, 0x5Bu, 0x19Bu}) {
    EXPECT_EQ(ReplyRecogniser::eightBit(c), Introducer::None) << c;
  }
}

// What follows ESC ] or ESC P: a reply's string goes on with a digit or, in a DCS, '$'.
TEST(Replies, SevenBitIntroducerNeedsAReplysFirstByte) {
  const struct {
    bool dcs;
    char first;
    bool starts;
  } cases[] = {
      {false, '1', true}, {false, '0', true},   {false, '9', true},  {true, '1', true},
      {true, '$', true},  {false, '$', false},  {false, 'x', false}, {true, 'x', false},
      {true, ';', false}, {false, '\r', false}, {true, '\0', false}, {false, '\x1b', false},
      {true, '/', false}, {false, ':', false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.dcs ? "DCS " : "OSC ") + visible(std::string(1, test.first)));
    ReplyRecogniser replies(true, true);
    replies.expectCursorReport(true);
    EXPECT_EQ(replies.startString(test.dcs, static_cast<std::uint8_t>(test.first)), test.starts);
    if (!test.starts) continue;
    // The first byte is the string's own: "2;c" completes OSC 12;c, "$r2 q" DCS 1$r2 q.
    for (char ch : std::string(test.dcs ? "$r2 q" : "2;c")) {
      EXPECT_EQ(replies.stringByte(static_cast<std::uint8_t>(ch)), Step::More);
    }
    EXPECT_EQ(replies.stringByte(7), Step::Done);
    const bool named = test.first == '1';
    EXPECT_EQ(replies.takeCursorColourReport().has_value(), named && !test.dcs);
    EXPECT_EQ(replies.takeCursorStyleReport().has_value(), named && test.dcs);
  }
}

struct StringCase {
  std::string bytes;  // after the introducer, up to the step that ends it
  Step end;
  std::optional<std::string> colour = std::nullopt;
  std::optional<std::string> style = std::nullopt;
};

// Feeds `bytes` to a string begun by the 8-bit introducer; every byte but the last must be
// More, the last the case's end.
void run(ReplyRecogniser& replies, bool dcs, const StringCase& test) {
  replies.startString(dcs);
  for (std::size_t i = 0; i < test.bytes.size(); ++i) {
    const Step step = replies.stringByte(static_cast<std::uint8_t>(test.bytes[i]));
    if (i + 1 < test.bytes.size()) {
      ASSERT_EQ(step, Step::More) << "byte " << i;
    } else {
      EXPECT_EQ(step, test.end);
    }
  }
}

TEST(Replies, OscStringsAndTheirEnds) {
  const std::string rgb = "rgb:0000/ffff/8080", limit(37, 'x');
  const StringCase cases[] = {
      {"12;" + rgb + "\a", Step::Done, rgb},
      {"12;" + rgb + E + "\\", Step::Done, rgb},
      {"10;" + rgb + "\x9c", Step::Done, rgb},                    // raw ST
      {"12;" + rgb + "\xc2\x9c", Step::Done, rgb},                // ST in UTF-8
      {"12;" + nul + "red" + E + nul + "\\", Step::Done, "red"},  // NUL pads anywhere
      {"12;" + nul + "red\xc2" + nul + "\x9c", Step::Done, "red"},
      {"12;\a", Step::Done, ""},
      {"11;" + rgb + "\a", Step::Done, std::nullopt},  // the background's: not asked for
      {"112;red\a", Step::Done, std::nullopt},
      {"12:red\a", Step::Done, std::nullopt},
      {"1$r2 q\a", Step::Done, std::nullopt},  // a DCS's text in an OSC
      // The limit: 40 bytes are kept whole, a longer string names nothing.
      {"12;" + limit + "\a", Step::Done, limit},
      {"12;" + limit + "y\a", Step::Done, std::nullopt},
      {"12;" + std::string(5000, 'y') + "\a", Step::Done, std::nullopt},
      // Cut short: a control byte, a byte outside ASCII, an ESC that is no ST.
      {"12;red\r", Step::CutShort},
      {"12;red\x7f", Step::CutShort},
      {"12;red\xc3", Step::CutShort},
      {"12;red\xc2\xa0", Step::CutShort},
      {"12;red" + E + "[", Step::CutAtEsc},
      {"12;red" + E + E, Step::CutAtEsc},
      {"12;" + std::string(60, 'y') + "\x03", Step::CutShort},
  };
  for (const StringCase& test : cases) {
    SCOPED_TRACE(visible(test.bytes.substr(0, 60)));
    ReplyRecogniser replies(true, true);
    replies.expectCursorReport(true);
    run(replies, false, test);
    EXPECT_EQ(replies.takeCursorColourReport(), test.colour);
    EXPECT_EQ(replies.takeCursorStyleReport(), std::nullopt);
    // Every reply that ends is dropped, taken or not; one cut short is the decoder's to settle.
    EXPECT_EQ(replies.takeDropped(), test.end == Step::Done);
    EXPECT_EQ(replies.takeCursorReport(), std::nullopt);
  }
}

TEST(Replies, DcsCursorStyleAnswers) {
  const StringCase cases[] = {
      {"1$r2 q" + E + "\\", Step::Done, std::nullopt, "2"},
      {"1$r0 q\x9c", Step::Done, std::nullopt, "0"},
      {"1$r6 q\a", Step::Done, std::nullopt, "6"},
      {"0$r2 q\a", Step::Done, std::nullopt, "2"},  // older xterms' "valid"
      {"1$r" + nul + "4 q\a", Step::Done, std::nullopt, "4"},
      {"0$r\a", Step::Done},  // an invalid request
      {"1$r7 q\a", Step::Done},
      {"1$r12 q\a", Step::Done},
      {"1$r2q\a", Step::Done},
      {"1$r2 q \a", Step::Done},
      {"2$r2 q\a", Step::Done},
      {"1$r0m\a", Step::Done},
      {"$q q\a", Step::Done},
      {"12;red\a", Step::Done},  // an OSC's text in a DCS
      {"1$r2 q\r", Step::CutShort},
  };
  for (const StringCase& test : cases) {
    SCOPED_TRACE(visible(test.bytes));
    ReplyRecogniser replies(true, true);
    replies.expectCursorReport(true);
    run(replies, true, test);
    EXPECT_EQ(replies.takeCursorStyleReport(), test.style);
    EXPECT_EQ(replies.takeCursorColourReport(), std::nullopt);
    EXPECT_EQ(replies.takeDropped(), test.end == Step::Done);
  }
}

// Which bytes end a string is the character set's: a raw 0x9C only where 0x80-0x9F are control
// codes, 0xC2 0x9C only in UTF-8, BEL and ESC \ everywhere.
TEST(Replies, StringTerminatorsOfEachCharacterSet) {
  const struct {
    const char* name;
    bool utf8, rawC1;
    Step rawSt, utf8St;
  } sets[] = {
      {"UTF-8", true, true, Step::Done, Step::Done},
      {"ASCII, ISO 8859", false, true, Step::Done, Step::CutShort},
      {"KOI8, code pages", false, false, Step::CutShort, Step::CutShort},
  };
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    for (const StringCase& test : {
             StringCase{"12;red\x9c", set.rawSt, std::nullopt},
             // Outside UTF-8, 0xC2 is a byte no string holds.
             StringCase{set.utf8 ? "12;red\xc2\x9c" : "12;red\xc2", set.utf8St, std::nullopt},
             StringCase{"12;red\a", Step::Done, std::nullopt},
             StringCase{"12;red" + E + "\\", Step::Done, std::nullopt},
         }) {
      SCOPED_TRACE(visible(test.bytes));
      ReplyRecogniser replies(set.utf8, set.rawC1);
      replies.expectCursorReport(true);
      run(replies, false, test);
      EXPECT_EQ(replies.takeCursorColourReport(),
                test.end == Step::Done ? std::optional<std::string>("red") : std::nullopt);
    }
  }
}

// Not awaited, every reply is dropped and none is taken; a new string starts afresh.
TEST(Replies, StringsNotAwaitedAreDropped) {
  ReplyRecogniser replies(true, true);
  for (const bool dcs : {false, true}) {
    run(replies, dcs, {dcs ? "1$r2 q\a" : "12;red\a", Step::Done});
    EXPECT_TRUE(replies.takeDropped());
  }
  EXPECT_EQ(replies.takeCursorColourReport(), std::nullopt);
  EXPECT_EQ(replies.takeCursorStyleReport(), std::nullopt);

  // A string cut short (here after an ESC and after 0xC2, and too long) leaves nothing for the
  // next one.
  replies.expectCursorReport(true);
  run(replies, false, {"12;" + std::string(50, 'y') + E + "x", Step::CutAtEsc});
  run(replies, false, {"12;a\xc2x", Step::CutShort});
  run(replies, false, {"12;blue\a", Step::Done, "blue"});
  EXPECT_EQ(replies.takeCursorColourReport(), "blue");
}

}  // namespace
}  // namespace console
