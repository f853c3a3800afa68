// Terminal bytes to PC keys: the sequences of each terminal family, fed whole, byte by byte
// and split at every point, plus the timeout, UTF-8 and cursor-report paths.

#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/terminal/terminal_profile.h"
#include "support/visible.h"

namespace console {
namespace {

using testing_support::visible;

using Kind = Key::Kind;

const std::string E = "\x1b";
const std::string kPaste = E + "[200~", kPasteEnd = E + "[201~";

constexpr Key k(Kind kind) {
  return Key{kind, 0};
}
// Takes an int so that character literals and codes above 127 can both be passed; the cast brings
// them into the key's byte.
constexpr Key c(int code) {
  return Key::character(static_cast<std::uint8_t>(code));
}
constexpr Key f(int n) {
  return Key{Kind::Function, static_cast<std::uint8_t>(n)};
}

// Esc is a character with code 27 and not a kind of its own, so it is built with c() and shows as
// "Char27" in failure messages.
constexpr Key kUp = k(Kind::Up), kDown = k(Kind::Down), kLeft = k(Kind::Left),
              kRight = k(Kind::Right), kHome = k(Kind::Home), kEnd = k(Kind::End),
              kIns = k(Kind::Insert), kDel = k(Kind::Delete), kPgUp = k(Kind::PgUp),
              kPgDn = k(Kind::PgDn), kCtrlLeft = k(Kind::CtrlLeft), kCtrlRight = k(Kind::CtrlRight),
              kCtrlHome = k(Kind::CtrlHome), kCtrlEnd = k(Kind::CtrlEnd),
              kCtrlPgUp = k(Kind::CtrlPgUp), kCtrlPgDn = k(Kind::CtrlPgDn),
              kShiftTab = k(Kind::ShiftTab), kBell = k(Kind::BellOnly), kIgnored = k(Kind::Ignored),
              kUnencodable = k(Kind::Unencodable), kEsc = c(27);

// The tests compare these texts instead of the keys, which makes a failure readable: 'a' then F5
// gives "Char97 F5". The code is written for characters and function keys alone, so a difference
// in the code of another kind does not show.
std::string describe(const std::vector<Key>& keys) {
  // Indexed by the kind's number, so the names have to stand in the order of the enumeration. The
  // assertion below checks how many there are.
  static const char* const kNames[] = {
      "Char",      "Up",        "Down",    "Left",     "Right",    "Home",
      "End",       "Insert",    "Delete",  "PgUp",     "PgDn",     "CtrlLeft",
      "CtrlRight", "CtrlHome",  "CtrlEnd", "CtrlPgUp", "CtrlPgDn", "ShiftTab",
      "CtrlPrtSc", "CtrlBreak", "F",       "BellOnly", "Ignored",  "Unencodable"};
  // One name for each kind: a kind added to the enumeration must be named here too.
  static_assert(std::size(kNames) == static_cast<std::size_t>(Kind::Unencodable) + 1);
  std::string text;
  for (const Key& key : keys) {
    if (!text.empty()) text += ' ';
    text += kNames[static_cast<int>(key.kind)];
    if (key.kind == Kind::Char || key.kind == Kind::Function) text += std::to_string(key.code);
  }
  return text;
}

// An empty `keys` means that the bytes vanish without a key, as a terminal's late reply must. That
// differs from {kIgnored}, where the decoder does hand over a key, one that stands for a sequence
// with no use here.
struct Case {
  // Holds NUL bytes as well. Those are written as std::string(1, '\0'), because a string literal
  // converted to std::string ends at its first NUL.
  std::string bytes;
  std::vector<Key> keys;
};

// The same sequence may stand in several families, since terminals share many of them. One decoder
// serves them all without being told the terminal, so a form has to give the same keys in
// whichever family it appears.
struct Family {
  const char* name;
  std::vector<Case> cases;
};

const std::vector<Family>& families() {
  static const std::vector<Family> kFamilies = {
      {"plain bytes",
       {{"a", {c('a')}},
        {"~", {c('~')}},
        {"\r", {c(13)}},
        {"\n", {c(10)}},
        {"\t", {c(9)}},
        {"\x03", {c(3)}},
        {std::string(1, '\0'), {c(0)}},
        {"\x08", {c(8)}},
        {"\x7f", {c(8)}},
        {"\x1d", {c(29)}},
        {"\x1f", {c(31)}},
        {"ab\r", {c('a'), c('b'), c(13)}}}},
      {"xterm and VTE, normal mode",
       {{E + "[A", {kUp}},     {E + "[B", {kDown}},   {E + "[C", {kRight}},   {E + "[D", {kLeft}},
        {E + "[H", {kHome}},   {E + "[F", {kEnd}},    {E + "[2~", {kIns}},    {E + "[3~", {kDel}},
        {E + "[5~", {kPgUp}},  {E + "[6~", {kPgDn}},  {E + "OP", {f(1)}},     {E + "OQ", {f(2)}},
        {E + "OR", {f(3)}},    {E + "OS", {f(4)}},    {E + "[15~", {f(5)}},   {E + "[17~", {f(6)}},
        {E + "[18~", {f(7)}},  {E + "[19~", {f(8)}},  {E + "[20~", {f(9)}},   {E + "[21~", {f(10)}},
        {E + "[23~", {f(11)}}, {E + "[24~", {f(12)}}, {E + "[Z", {kShiftTab}}}},
      {"xterm and VTE, application mode",
       {{E + "OA", {kUp}},
        {E + "OB", {kDown}},
        {E + "OC", {kRight}},
        {E + "OD", {kLeft}},
        {E + "OH", {kHome}},
        {E + "OF", {kEnd}},
        {E + "OM", {c(13)}},
        {E + "Op", {c('0')}},
        {E + "Oy", {c('9')}},
        {E + "Ok", {c('+')}},
        {E + "On", {c('.')}},
        {E + "OE", {kIgnored}}}},
      {"xterm modifier forms",
       {{E + "[1;5D", {kCtrlLeft}}, {E + "[1;5C", {kCtrlRight}}, {E + "[1;5H", {kCtrlHome}},
        {E + "[1;5F", {kCtrlEnd}},  {E + "[5;5~", {kCtrlPgUp}},  {E + "[6;5~", {kCtrlPgDn}},
        {E + "[1;6D", {kCtrlLeft}}, {E + "[1;2A", {kUp}},        {E + "[1;2D", {kLeft}},
        {E + "[1;2H", {kHome}},     {E + "[2;2~", {kIns}},       {E + "[3;2~", {kDel}},
        {E + "[6;2~", {kPgDn}},     {E + "[1;1A", {kUp}},        {E + "[1;5A", {kIgnored}},
        {E + "[1;5B", {kIgnored}},  {E + "[1;3D", {kIgnored}},   {E + "[1;7C", {kIgnored}},
        {E + "[1;9D", {kIgnored}},  {E + "[3;5~", {kIgnored}},   {E + "[2;3~", {kIgnored}},
        {E + "[1;2P", {kBell}},     {E + "[1;5Q", {kBell}},      {E + "[1;3S", {kBell}},
        {E + "[15;2~", {kBell}},    {E + "[21;6~", {kBell}},     {E + "[24;5~", {kBell}},
        {E + "[23;3~", {kBell}},    {E + "[5D", {kCtrlLeft}},    {E + "O5C", {kCtrlRight}},
        {E + "O2P", {kBell}},       {E + "O1;2S", {kBell}}}},
      {"Windows Terminal",
       {{E + "[A", {kUp}},
        {E + "[H", {kHome}},
        {E + "[F", {kEnd}},
        {E + "[2~", {kIns}},
        {E + "OP", {f(1)}},
        {E + "[15~", {f(5)}},
        {E + "[1;5C", {kCtrlRight}},
        {E + "[1;5A", {kIgnored}},
        {E + "[Z", {kShiftTab}},
        {std::string(1, '\0'), {c(0)}},
        {"\x1a", {c(26)}}}},
      {"rxvt-unicode",
       {{E + "[11~", {f(1)}},     {E + "[12~", {f(2)}},        {E + "[13~", {f(3)}},
        {E + "[14~", {f(4)}},     {E + "[7~", {kHome}},        {E + "[8~", {kEnd}},
        {E + "[a", {kUp}},        {E + "[d", {kLeft}},         {E + "Od", {kCtrlLeft}},
        {E + "Oc", {kCtrlRight}}, {E + "Oa", {kIgnored}},      {E + "[2$", {kIns}},
        {E + "[3$", {kDel}},      {E + "[7$", {kHome}},        {E + "[7^", {kCtrlHome}},
        {E + "[8^", {kCtrlEnd}},  {E + "[5^", {kCtrlPgUp}},    {E + "[6^", {kCtrlPgDn}},
        {E + "[7@", {kCtrlHome}}, {E + "[3^", {kIgnored}},     {E + "[23~", {f(11)}},
        {E + "[25~", {kBell}},    {E + "[34~", {kBell}},       {E + "[23$", {kBell}},
        {E + "[24$", {kBell}},    {E + "[11^", {kBell}},       {E + "[24^", {kBell}},
        {E + "[11@", {kBell}},    {E + E + "[D", {kIgnored}},  {E + E + "[11~", {kBell}},
        {E + E + "OP", {kBell}},  {E + "[2$x", {kIns, c('x')}}}},
      {"Linux console",
       {{E + "[[A", {f(1)}},     {E + "[[B", {f(2)}},         {E + "[[C", {f(3)}},
        {E + "[[D", {f(4)}},     {E + "[[E", {f(5)}},         {E + "[17~", {f(6)}},
        {E + "[1~", {kHome}},    {E + "[4~", {kEnd}},         {E + "[2~", {kIns}},
        {E + "[3~", {kDel}},     {E + "[5~", {kPgUp}},        {E + "[6~", {kPgDn}},
        {E + "[23~", {f(11)}},   {E + "[24~", {f(12)}},       {E + "[25~", {kBell}},
        {E + "[26~", {kBell}},   {E + "[28~", {kBell}},       {E + "[29~", {kBell}},
        {E + "[31~", {kBell}},   {E + "[34~", {kBell}},       {E + "\t", {kShiftTab}},
        {E + "[[F", {kIgnored}}, {E + "[[Ax", {f(1), c('x')}}}},
      {"tmux",
       {{E + "[1~", {kHome}},
        {E + "[4~", {kEnd}},
        {E + "[1;5H", {kCtrlHome}},
        {E + "[1;5F", {kCtrlEnd}},
        {E + "[1;5D", {kCtrlLeft}},
        {E + "[A", {kUp}},
        {E + "OA", {kUp}},
        {E + "[5;5~", {kCtrlPgUp}},
        {E + "[1;2P", {kBell}}}},
      {"GNU screen",
       {{E + "[1~", {kHome}},
        {E + "[4~", {kEnd}},
        {E + "OA", {kUp}},
        {E + "OD", {kLeft}},
        {E + "[B", {kDown}},
        {E + "OP", {f(1)}},
        {E + "[15~", {f(5)}},
        {E + "[24~", {f(12)}},
        {E + "[3~", {kDel}}}},
      {"ESC followed by a key",
       {{E + "x", {kBell}},
        {E + "X", {kBell}},
        {E + "5", {kBell}},
        {E + "0", {kBell}},
        {E + "-", {kBell}},
        {E + "=", {kBell}},
        {E + ",", {kIgnored}},
        {E + " ", {kIgnored}},
        {E + "\r", {kEsc, c(13)}},
        {E + "\x03", {kEsc, c(3)}},
        {E + "\x7f", {kEsc, c(8)}},
        {E + E + "x", {kEsc, kBell}},
        {E + E + E + "[A", {kEsc, kIgnored}},
        {E + "\xc3\xa9", {kEsc, c(130)}},
        {E + "O\r", {kBell, c(13)}},
        {E + "[\x03", {kIgnored, c(3)}}}},
      {"unknown and malformed sequences",
       {{E + "[99~", {kIgnored}},
        {E + "[99~a", {kIgnored, c('a')}},
        {E + "[202~", {kIgnored}},
        {E + "[?1;2c", {kIgnored}},
        {E + "[<0;10;5M", {}},
        {E + "[1;2;3A", {kIgnored}},
        {E + "[1:2A", {kIgnored}},
        {E + "[I", {kIgnored}},
        {E + "[2 q", {kIgnored}},
        {E + "[!1p", {kIgnored}},
        {E + "[4294967298~", {kIgnored}},
        {E + "[1\r", {kIgnored, c(13)}},
        {E + "[1" + E + "[A", {kIgnored, kUp}},
        {E + "[?1;2$y", {kIgnored}},
        {E + "[1;2$y", {kIgnored}}}},
      {"st, keypad application mode off",
       {{E + "[4h", {kIns}},     {E + "[4l", {kIns}},     // Shift-Insert
        {E + "[P", {kDel}},      {E + "[2K", {kDel}},     // Shift-Delete
        {E + "[M", {kIgnored}},  {E + "[L", {kIgnored}},  // Ctrl-Delete, Ctrl-Insert
        {E + "[J", {kCtrlEnd}},  {E + "[K", {kEnd}},      // Shift-End
        {E + "[H", {kHome}},     {E + "[2J", {kHome}},    // Shift-Home
        {E + "[4~", {kEnd}},     {E + "[1~", {kHome}},    // Home with cursor keys in app mode
        {E + "[1;2H", {kHome}},  {E + E + "[P", {kIgnored}}, {E + E + "[4h", {kIgnored}},
        {E + "[2P", {kBell}},  // the old Shift-F1 stays
        {E + "[3h", {kIgnored}}, {E + "[4;1h", {kIgnored}},  {E + "[1J", {kIgnored}},
        {E + "[0K", {kIgnored}}, {E + "[?4h", {kIgnored}},   {E + "[4hx", {kIns, c('x')}}}},
      {"st, keypad application mode on",
       {{E + "[2~", {kIns}},
        {E + "[3~", {kDel}},
        {E + "[H", {kHome}},
        {E + "[4~", {kEnd}},
        {E + "[2;5~", {kIgnored}},
        {E + "[3;5~", {kIgnored}},
        {E + "[1;5F", {kCtrlEnd}},
        {E + "[3;2~", {kDel}},
        {E + "[1;2F", {kEnd}},
        {E + "[2J", {kHome}}}},
      // Replies that come when none is awaited: never a key, whatever their form.
      {"late replies",
       {{E + "[12;40R", {}},
        {E + "[1;1R", {}},
        {E + "[1;9R", {}},
        {E + "[2;2R", {}},
        {E + "[1;2R", {kBell}},  // xterm's Shift-F3 to Ctrl-Alt-Shift-F3
        {E + "[1;5R", {kBell}},
        {E + "[1;8R", {kBell}},
        {"\x9b"
         "12;40R",
         {}},
        {"\x9b"
         "1;2R",
         {}},
        {"\xc2\x9b"
         "1;2R",
         {}},
        {E + "[1;" + std::string(1, '\0') + "1R", {}},
        {E + std::string(1, '\0') + "[12;40R", {}},
        {E + "[12" + std::string(3, '\0') + ";40R", {}},
        {E + "]12;rgb:0000/0000/0000\a", {}},
        {E + "]12;rgb:0000/0000/0000" + E + "\\", {}},
        {E + "]11;rgb:ffff/ffff/ffff\a", {}},
        {E + "]12;" + std::string(60, 'x') + "\a", {}},
        {"\x9d"
         "12;rgb:0000/0000/0000\x9c",
         {}},
        {"\xc2\x9d"
         "12;rgb:0000/0000/0000\xc2\x9c",
         {}},
        {E + "]12;rgb:0000/" + std::string(1, '\0') + "0000/0000\a", {}},
        {E + "P1$r2 q" + E + "\\", {}},
        {E + "P0$r" + E + "\\", {}},
        {"\x90"
         "1$r2 q\x9c",
         {}},
        {"\xc2\x90"
         "1$r2 q\xc2\x9c",
         {}},
        {E + "P$q q" + E + "\\", {}},
        {E + "[<64;10;5M", {}},  // the mouse reports st is asked for
        {E + "[<0;10;5m", {}},
        {E + "]x", {kIgnored, c('x')}},  // Alt-], Alt-P
        {E + "Px", {kBell, c('x')}},
        {E + "P\r", {kBell, c(13)}},
        {E + "]12;red\r", {kIgnored, c(13)}},  // cut short: the control byte is a key
        {E + "P1$r2 q" + E + "[A", {kIgnored, kUp}},
        {"\xc2\x9c", {kUnencodable}}}},  // a stray ST is no introducer
      {"UTF-8",
       {{"\xc3\xa9", {c(130)}},                // é
        {"\xc2\xbd", {c(171)}},                // ½
        {"\xe2\x96\x91", {c(176)}},            // ░
        {"\xc3\xbf", {c(152)}},                // ÿ
        {"\xe2\x98\xba", {kUnencodable}},      // ☺: control-code glyphs are not typed
        {"\xe2\x86\x90", {kUnencodable}},      // ←, the glyph of Esc
        {"\xe2\x8c\x82", {c(127)}},            // ⌂
        {"\xc2\xa0", {c(255)}},                // no-break space
        {"\xe2\x82\xac", {kUnencodable}},      // €
        {"\xf0\x9f\x98\x80", {kUnencodable}},  // outside the basic plane
        {"\x80", {kUnencodable}},
        {"\xff", {kUnencodable}},
        {"\xc0\xaf", {kUnencodable, kUnencodable}},
        {"\xe0\x80\xaf", {kUnencodable}},      // overlong
        {"\xed\xa0\x80", {kUnencodable}},      // surrogate
        {"\xf4\x90\x80\x80", {kUnencodable}},  // beyond U+10FFFF
        {"\xc3"
         "a",
         {kUnencodable, c('a')}},
        {"\xe2\x96" + E + "[A", {kUnencodable, kUp}},
        {"x\xc3\xa9y", {c('x'), c(130), c('y')}}}},
      // Inside a paste an 8-bit sequence, raw or in UTF-8, is the text's own: swallowed whole,
      // never the end. What follows it would break off, erase or clear if it were keys.
      {"pastes with 8-bit sequences",
       {{kPaste +
             "a\xc2\x9b"
             "201~\x03"
             "b" +
             kPasteEnd,
         {c('a'), c('b')}},
        {kPaste +
             "a\x9b"
             "201~\x7f"
             "b" +
             kPasteEnd,
         {c('a'), c('b')}},
        {kPaste +
             "\xc2\x9b"
             "1;5D\x9b"
             "D" +
             E + "x" + kPasteEnd,
         {}},
        {kPaste +
             "a\xc2\x9d"
             "0;title\a\x9d"
             "2;x\x9c\x15"
             "b" +
             kPasteEnd,
         {c('a'), c('b')}},
        {kPaste +
             "a\xc2\x90"
             "1$r2 q\xc2\x9c\x90"
             "q\x9c"
             "b" +
             kPasteEnd,
         {c('a'), c('b')}},
        // Cut short, the sequence is gone and the line end or character that cut it stays.
        {kPaste +
             "a\xc2\x9b"
             "1\rb" +
             kPasteEnd,
         {c('a'), c(13), c('b')}},
        {kPaste +
             "a\x9b"
             "2\xc3\xa9" +
             kPasteEnd,
         {c('a'), c(130)}},
        // The 7-bit end still ends the paste from inside one.
        {kPaste +
             "a\x9b"
             "201" +
             kPasteEnd + "\x03",
         {c('a'), c(3)}},
        {kPaste +
             "a\xc2\x9d"
             "0;" +
             kPasteEnd + "\x03",
         {c('a'), c(3)}},
        // Keys again after the real end.
        {kPaste +
             "\xc2\x9b"
             "201~" +
             kPasteEnd + "\x03",
         {c(3)}}}},
  };
  return kFamilies;
}

// One decoder takes the chunks in turn, so what a chunk leaves unfinished carries over to the
// next. timeout() is not called: a case whose keys come out only after the wait fails at the check
// that nothing is pending.
std::vector<Key> decode(const std::vector<std::string>& chunks) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const std::string& chunk : chunks) decoder.feed(chunk, keys);
  EXPECT_FALSE(decoder.pending());
  return keys;
}

TEST(KeyDecoder, SequencesOfEveryTerminalFamily) {
  for (const Family& family : families()) {
    for (const Case& test : family.cases) {
      SCOPED_TRACE(std::string(family.name) + ": " + visible(test.bytes));
      // The braces make a list of one chunk, so the decoder sees the whole case in a single read.
      EXPECT_EQ(describe(decode({test.bytes})), describe(test.keys));
    }
  }
}

// A read from a terminal can stop in the middle of a sequence or of a UTF-8 character. The decoder
// has to keep the part it has and give out no key early, or an arrow key would turn into Esc and
// some letters.
TEST(KeyDecoder, SplittingTheBytesChangesNothing) {
  for (const Family& family : families()) {
    for (const Case& test : family.cases) {
      SCOPED_TRACE(std::string(family.name) + ": " + visible(test.bytes));
      const std::string expected = describe(test.keys);
      std::vector<std::string> single;
      // Builds a string of one character from a count and a char, which works for NUL too.
      for (char ch : test.bytes) single.emplace_back(1, ch);
      EXPECT_EQ(describe(decode(single)), expected) << "byte by byte";
      // Starts at 1 and stops before the size, so both parts hold at least one byte. A case of
      // three bytes is cut after the first and after the second; a case of one byte has no cut.
      for (std::size_t at = 1; at < test.bytes.size(); ++at) {
        EXPECT_EQ(describe(decode({test.bytes.substr(0, at), test.bytes.substr(at)})), expected)
            << "split at " << at;
      }
    }
  }
}

// Shows that a sequence takes exactly its own bytes. "z" is a sharp probe because it is itself a
// valid final byte of a CSI sequence: a decoder that still held one open would swallow it.
TEST(KeyDecoder, AKeyAfterEachSequenceSurvives) {
  for (const Family& family : families()) {
    for (const Case& test : family.cases) {
      SCOPED_TRACE(std::string(family.name) + ": " + visible(test.bytes));
      std::vector<Key> expected = test.keys;
      expected.push_back(c('z'));
      EXPECT_EQ(describe(decode({test.bytes + "z"})), describe(expected));
    }
  }
}

// Arbitrary streams, garbage included, decode the same however the reads cut them.
TEST(KeyDecoder, RandomStreamsDecodeTheSameInAnyChunks) {
  // Characters that stand here more than once are drawn more often. The three ESC, the doubled "["
  // and "O" and the three ";" make streams with real, broken and nested sequences likely, and the
  // high bytes add whole and cut UTF-8 characters.
  const std::string alphabet = E + E + E + "[[OO0123;;;$~^@ABDHPRZadpx \r\x7f\xc3\xa9\xe2\x96\x80";
  // The seed is fixed so that a failing stream comes back on the next run. The distributions are
  // left open by the C++ standard, so another standard library may draw other streams.
  std::mt19937 random(20240611);
  for (int round = 0; round < 500; ++round) {
    std::string stream;
    const auto length = std::uniform_int_distribution<std::size_t>(1, 40)(random);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (std::size_t i = 0; i < length; ++i) stream += alphabet[pick(random)];
    SCOPED_TRACE(visible(stream));

    KeyDecoder whole;
    std::vector<Key> expected;
    whole.feed(stream, expected);
    // A random stream may stop inside a sequence. Settling both decoders at the end brings out the
    // keys still held back, so the comparison covers the tail as well.
    whole.timeout(expected);

    KeyDecoder chunked;
    std::vector<Key> keys;
    for (std::size_t at = 0; at < stream.size();) {
      const auto size = std::uniform_int_distribution<std::size_t>(1, 4)(random);
      // substr() clamps a piece that would pass the end, and `at` then lies beyond the stream,
      // which ends the loop.
      chunked.feed(std::string_view(stream).substr(at, size), keys);
      at += size;
    }
    chunked.timeout(keys);
    // There is no list of right keys for garbage, so the decoder fed in one piece is the measure.
    // The test shows that the cuts do not matter, not that the keys are right.
    ASSERT_EQ(describe(keys), describe(expected));
    EXPECT_FALSE(chunked.pending());
  }
}

// Pastes, their ends in every form, 8-bit introducers and ST, in each character set: the
// same keys however the reads cut the stream, and nothing pending after the wait.
TEST(KeyDecoder, RandomPastesAndEightBitBytesDecodeTheSameInAnyChunks) {
  const std::vector<std::string> pieces = {
      kPaste, kPasteEnd, "\x9b", "\xc2\x9b", "\x9d", "\xc2\x9d", "\x90",
      "\x9c", "\xc2",    "201~", "1;2R",     "2;x",  "\a",       E,
      "[",    "D",       "a",    "\r",       "\x03", "\x7f",     "\xc3\xa9"};
  std::mt19937 random(20261225);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  for (int round = 0; round < 600; ++round) {
    std::string stream;
    const auto length = std::uniform_int_distribution<std::size_t>(1, 24)(random);
    for (std::size_t i = 0; i < length; ++i) stream += pieces[pick(random)];
    SCOPED_TRACE(visible(stream));
    const bool utf8 = round % 3 == 0, c1Controls = round % 3 == 1;

    KeyDecoder whole(127, utf8, c1Controls);
    std::vector<Key> expected;
    whole.feed(stream, expected);
    whole.timeout(expected);

    KeyDecoder chunked(127, utf8, c1Controls);
    std::vector<Key> keys;
    for (std::size_t at = 0; at < stream.size();) {
      const auto size = std::uniform_int_distribution<std::size_t>(1, 5)(random);
      chunked.feed(std::string_view(stream).substr(at, size), keys);
      at += size;
    }
    chunked.timeout(keys);
    ASSERT_EQ(describe(keys), describe(expected));
    EXPECT_FALSE(chunked.pending());
    chunked.feed(E + "[D", keys);
    EXPECT_EQ(describe({keys.back()}), describe({kLeft})) << "the next key whole";
  }
}

// An ESC may be the Esc key or the start of a sequence, and just the lack of further bytes tells
// them apart. A held ESC becomes Esc, an opened CSI becomes one ignored key, "ESC O" becomes
// Alt-O, and half a UTF-8 character cannot be encoded.
TEST(KeyDecoder, TimeoutSettlesWhatIsPending) {
  const std::vector<Case> cases = {
      {E, {kEsc}},
      {E + E, {kEsc, kEsc}},
      {E + "[", {kIgnored}},
      {E + "O", {kBell}},  // Alt-O
      {E + "[1;5", {kIgnored}},
      {E + "[[", {kIgnored}},
      {E + E + "[", {kIgnored}},
      {E + "O1;", {kIgnored}},
      {"\xe2\x82", {kUnencodable}},
      {"a" + E, {c('a'), kEsc}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(visible(test.bytes));
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(test.bytes, keys);
    // Makes sure that the case really stops halfway; otherwise the timeout would have nothing to
    // settle and the test would prove little.
    EXPECT_TRUE(decoder.pending());
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.pending());
    // The byte after the wait starts afresh: "A" is not taken as a final.
    decoder.feed("A", keys);
    std::vector<Key> expected = test.keys;
    expected.push_back(c('A'));
    EXPECT_EQ(describe(keys), describe(expected));
  }
}

// Covers both idle states: a fresh decoder, and one that has just completed a sequence. A stray
// key from either would appear beside the one Up.
TEST(KeyDecoder, TimeoutWithNothingPendingGivesNothing) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.timeout(keys);
  decoder.feed(E + "[A", keys);
  decoder.timeout(keys);
  EXPECT_EQ(describe(keys), describe({kUp}));
}

// The parameters run to 64 times 4096, or 262144, digits and then 4096 semicolons. The sequence
// still ends at its "~" and gives a single ignored key: neither do the digits spill out as typed
// characters, nor does the closing "2~" pass for Insert. The "a" shows that normal decoding goes
// on.
TEST(KeyDecoder, EndlessSequenceIsSwallowedWhole) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed(E + "[", keys);
  const std::string digits(4096, '7');
  for (int i = 0; i < 64; ++i) decoder.feed(digits, keys);
  decoder.feed(std::string(4096, ';') + "2~a", keys);
  EXPECT_EQ(describe(keys), describe({kIgnored, c('a')}));
}

// The first constructor argument is the byte with which the terminal erases. With 127, both 127
// and 8 come out as Backspace, code 8. With 8, that byte is Backspace and 127 stays a character of
// its own.
TEST(KeyDecoder, EraseCharacterIsBackspace) {
  struct EraseCase {
    std::uint8_t erase;
    char byte;
    Key key;
  };
  const EraseCase cases[] = {
      {127, '\x7f', c(8)}, {127, '\x08', c(8)}, {8, '\x08', c(8)},
      {8, '\x7f', c(127)},  // a typed character where the terminal erases with ^H
      {0, '\0', c(0)},      // no erase character: NUL stays Ctrl-2
  };
  for (const EraseCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.erase) + " " + std::to_string(test.byte));
    KeyDecoder decoder(test.erase);
    std::vector<Key> keys;
    decoder.feed(std::string(1, test.byte), keys);
    EXPECT_EQ(describe(keys), describe({test.key}));
  }
}

// With the second argument false, a high byte is complete in itself: "\xc3\xa9" gives the two
// characters 195 and 169 instead of the one é, and nothing waits for a continuation byte. After
// ESC, a high byte gives Esc and then the character, where an ASCII letter would have counted as
// an Alt key.
TEST(KeyDecoder, WithoutUtf8HighBytesAreCharacters) {
  KeyDecoder decoder(127, false);
  std::vector<Key> keys;
  decoder.feed("\x80\x82\xc3\xa9\xff", keys);
  decoder.feed(E + "\xe9" + E + "[A", keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(describe(keys),
            describe({c(128), c(130), c(0xC3), c(0xA9), c(255), kEsc, c(0xE9), kUp}));
}

// "ESC [1;2R" can be Shift-F3 or a cursor at row 1, column 2, and the bytes alone do not tell
// which. expectCursorReport(true) decides for the report, and the first report that arrives ends
// the wait.
TEST(KeyDecoder, CursorReportIsTakenOnlyWhileAwaited) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.expectCursorReport(true);
  // Keys typed before the reply stay keys; the reply itself is no key.
  for (char ch : "a" + E + "[12;40Rb") decoder.feed(std::string(1, ch), keys);
  EXPECT_EQ(describe(keys), describe({c('a'), c('b')}));
  // The pair is row, then column. Taking it empties the decoder's slot, so a second call has
  // nothing to return.
  EXPECT_EQ(decoder.takeCursorReport(), (std::pair{12, 40}));
  EXPECT_EQ(decoder.takeCursorReport(), std::nullopt);

  // Once a report came, the same form is Shift-F3 again.
  keys.clear();
  decoder.feed(E + "[1;2R", keys);
  EXPECT_EQ(describe(keys), describe({kBell}));
  EXPECT_EQ(decoder.takeCursorReport(), std::nullopt);

  // Awaited, Shift-F3's form is a report of row 1, column 2.
  keys.clear();
  decoder.expectCursorReport(true);
  decoder.feed(E + "[1;2R", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.takeCursorReport(), (std::pair{1, 2}));
}

// Asking again clears the old position, so a caller cannot mistake it for the new answer. After
// expectCursorReport(false) a late reply is neither stored nor typed. Its row is 5, so it cannot
// be taken for Shift-F3, which has row 1.
TEST(KeyDecoder, AwaitingAgainForgetsAnUntakenReport) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.expectCursorReport(true);
  decoder.feed(E + "[3;4R", keys);
  decoder.expectCursorReport(true);
  EXPECT_EQ(decoder.takeCursorReport(), std::nullopt);
  decoder.expectCursorReport(false);
  decoder.feed(E + "[5;6R", keys);  // late reply after giving up
  EXPECT_EQ(decoder.takeCursorReport(), std::nullopt);
  EXPECT_EQ(describe(keys), "");
}

// The cursor colour's answer comes before the position report, ended by BEL or by ST.
TEST(KeyDecoder, CursorColourReportWhileAReportIsAwaited) {
  const std::string longColour(60, 'x');
  // `colour` is the text between "12;" and the terminator, or nothing where no colour is kept. A
  // sequence cut short gives an ignored key and then the key that cut it, so an Enter typed
  // meanwhile is not lost.
  const struct {
    std::string bytes;
    std::optional<std::string> colour;
    std::vector<Key> keys;
  } cases[] = {
      {E + "]12;rgb:0000/0000/0000\a" + E + "[3;4R", "rgb:0000/0000/0000", {}},
      {"a" + E + "]12;rgb:ffff/ffff/ffff" + E + "\\" + E + "[3;4Rb",
       "rgb:ffff/ffff/ffff",
       {c('a'), c('b')}},
      // Not the cursor's, or too long to keep: dropped.
      {E + "]11;rgb:0000/0000/0000\a" + E + "[3;4R", std::nullopt, {}},
      {E + "]12;" + longColour + "\a" + E + "[3;4R", std::nullopt, {}},
      {"\x9d"
       "12;rgb:0000/0000/0000\x9c" +
           E + "[3;4R",
       "rgb:0000/0000/0000",
       {}},
      {E + "]12;red\r" + E + "[3;4R", std::nullopt, {kIgnored, c(13)}},  // cut short by Enter
      {E + "]12;red" + E + "[A" + E + "[3;4R", std::nullopt, {kIgnored, kUp}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.bytes);
    // Whole and byte by byte alike.
    for (const bool split : {false, true}) {
      // A new decoder for either way of feeding, because taking a report empties it and the
      // position report ends the wait.
      KeyDecoder decoder;
      std::vector<Key> keys;
      decoder.expectCursorReport(true);
      if (split) {
        for (char ch : test.bytes) decoder.feed(std::string(1, ch), keys);
      } else {
        decoder.feed(test.bytes, keys);
      }
      EXPECT_EQ(describe(keys), describe(test.keys));
      EXPECT_EQ(decoder.takeCursorColourReport(), test.colour);
      // The position must come through even where the colour was dropped or cut short: a bad reply
      // may not spoil the one behind it.
      EXPECT_EQ(decoder.takeCursorReport(), (std::pair{3, 4}));
    }
  }
  // Not awaited, a colour report is dropped and not taken.
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed(E + "]12;rgb:0000/0000/0000\a", keys);
  EXPECT_EQ(describe(keys), "");
  EXPECT_EQ(decoder.takeCursorColourReport(), std::nullopt);
}

// The start's other replies (the cursor style; an 8-bit or NUL-padded position report) come
// before the position, and are taken from every form a terminal sends them in.
TEST(KeyDecoder, RepliesWhileAReportIsAwaited) {
  // Added as a string of its own, since a NUL written inside a literal would end the text there.
  const std::string nul(1, '\0');
  // `style` is the parameter before " q", kept as text. In these cases 0, 2, 4 and 6 are taken, 7
  // and 12 are not, and "0m" answers for a setting other than the cursor style. NUL padding is
  // skipped wherever it falls, even between ESC and the backslash of the terminator.
  const struct {
    std::string bytes;
    std::optional<std::string> style;
    std::vector<Key> keys;
  } cases[] = {
      {E + "P1$r2 q" + E + "\\" + E + "[3;4R", "2", {}},
      {"a" + E + "P1$r4 q\a" + E + "[3;4Rb", "4", {c('a'), c('b')}},
      {E + "P0$r2 q" + E + "\\" + E + "[3;4R", "2", {}},  // older xterms' "valid"
      {"\x90"
       "1$r0 q\x9c" +
           E + "[3;4R",
       "0",
       {}},
      {"\xc2\x90"
       "1$r6 q\xc2\x9c" +
           E + "[3;4R",
       "6",
       {}},
      {E + "P1$r" + nul + "2 q" + E + nul + "\\" + E + "[3;4R", "2", {}},
      // No style to give back: an invalid request, a style out of range, another setting.
      {E + "P0$r" + E + "\\" + E + "[3;4R", std::nullopt, {}},
      {E + "P1$r7 q" + E + "\\" + E + "[3;4R", std::nullopt, {}},
      {E + "P1$r12 q" + E + "\\" + E + "[3;4R", std::nullopt, {}},
      {E + "P1$r0m" + E + "\\" + E + "[3;4R", std::nullopt, {}},
      // The position report itself in 8-bit and padded forms.
      {"\x9b"
       "3;4R",
       std::nullopt,
       {}},
      {"\xc2\x9b"
       "3;4R",
       std::nullopt,
       {}},
      {E + "[3;" + nul + "4R", std::nullopt, {}},
      {"x" + E + nul + "[3;4R", std::nullopt, {c('x')}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(visible(test.bytes));
    for (const bool split : {false, true}) {
      KeyDecoder decoder;
      std::vector<Key> keys;
      decoder.expectCursorReport(true);
      if (split) {
        for (char ch : test.bytes) decoder.feed(std::string(1, ch), keys);
      } else {
        decoder.feed(test.bytes, keys);
      }
      // The bytes end with the position report or a typed character, so nothing may be left for
      // the timeout, even where the style was turned down.
      EXPECT_FALSE(decoder.pending());
      EXPECT_EQ(describe(keys), describe(test.keys));
      EXPECT_EQ(decoder.takeCursorStyleReport(), test.style);
      EXPECT_EQ(decoder.takeCursorReport(), (std::pair{3, 4}));
    }
  }
  // Once the position has come, the next cursor-style answer is dropped, not taken.
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.expectCursorReport(true);
  // Here the position comes first and closes the wait, so the style behind it is dropped. A caller
  // that wants the style has to ask for the position last.
  decoder.feed(E + "[3;4R" + E + "P1$r2 q" + E + "\\", keys);
  EXPECT_EQ(decoder.takeCursorStyleReport(), std::nullopt);
  EXPECT_EQ(describe(keys), "");
}

// A paste between CSI 200~ and CSI 201~ types its text: one Enter per line end, Tab as Tab,
// every other control code and escape sequence dropped.
TEST(KeyDecoder, PasteTypesItsTextAsItStands) {
  const std::string start = E + "[200~", end = E + "[201~";
  const Key enter = c(13);
  const std::vector<Case> cases = {
      {"12\r3\r", {c('1'), c('2'), enter, c('3'), enter}},
      {"12\n3\n", {c('1'), c('2'), enter, c('3'), enter}},
      {"12\r\n3\r\n", {c('1'), c('2'), enter, c('3'), enter}},
      {"a\n\nb\r\rc\r\n\r\nd",
       {c('a'), enter, enter, c('b'), enter, enter, c('c'), enter, enter, c('d')}},
      {"a\n\rb", {c('a'), enter, enter, c('b')}},
      {"a\tb", {c('a'), c(9), c('b')}},
      {"x\x03\x05\x7f\x08\x0b\x15\x14\x12" + std::string(1, '\0') + "y", {c('x'), c('y')}},
      {"a" + E + "[Db" + E + "[3~c" + E + "OAd" + E + "xe" + E + E + "[Af",
       {c('a'), c('b'), c('c'), c('d'), c('e'), c('f')}},
      {"a" + E + "[1;5F" + E + "[4h" + E + "]12;x\a" + E + "P1$r2 q" + E + "\\b", {c('a'), c('b')}},
      {"a" + E + "\rb", {c('a'), enter, c('b')}},  // the sequence cut short, the CR kept
      {"a" + E + "[1\nb", {c('a'), enter, c('b')}},
      {"a" + E + "Op", {c('a')}},  // a keypad's digit is a sequence too
      {"\xc3\xa9\xe2\x98\xba", {c(130), kUnencodable}},
      {"\xc2\x85z", {kUnencodable, c('z')}},  // a C1 control, as typed alone
      {"a" + start + "b", {c('a'), c('b')}},
      // Whatever stands between a CR and an LF parts them: two line ends.
      {"a\r" + E + "[Db\r\xc3\xa9\nc", {c('a'), enter, c('b'), enter, c(130), enter, c('c')}},
      {"a\r" + E + "]12;x\a\n", {c('a'), enter, enter}},
      {"", {}},
  };
  for (const Case& test : cases) {
    const std::string bytes = start + test.bytes + end + E + "[D\n";
    std::vector<Key> expected = test.keys;
    expected.push_back(kLeft);  // keys again after the paste, LF as Ctrl-J
    expected.push_back(c(10));
    SCOPED_TRACE(visible(bytes));
    EXPECT_EQ(describe(decode({bytes})), describe(expected));
    std::vector<std::string> single;
    for (char ch : bytes) single.emplace_back(1, ch);
    EXPECT_EQ(describe(decode(single)), describe(expected)) << "byte by byte";
  }
  // A CR that ends the paste does not swallow an LF typed after it.
  EXPECT_EQ(describe(decode({start + "a\r" + end + "\n"})), describe({c('a'), enter, c(10)}));
}

// Whatever the paste was in the middle of when the wait ended it, the keys after it decode
// whole: Ctrl-E, two Lefts, a letter, and Esc settled by the next wait.
// Each reply and each paste bracket that ends shows once in takeDropped, however many end in
// one read; a position report taken while awaited is not dropped.
TEST(KeyDecoder, WhatEndedWithoutAKeyIsTakenOnce) {
  const struct {
    std::string bytes;
    bool awaited;
    bool dropped;
  } cases[] = {
      {E + "[3;4R", true, false},
      {E + "[3;4R", false, true},
      {E + "[<0;10;5M", false, true},
      {E + "]12;red\a", true, true},
      {E + "P1$r2 q" + E + "\\", false, true},
      {kPaste, false, true},
      {kPaste + "a" + E + "]12;red\a" + "b", false, true},
      {E + "]12;red\a" + kPaste + "ab" + kPasteEnd, true, true},
      {E + "[1;2R", false, false},  // Shift-F3
      {E + "[A", false, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(visible(test.bytes));
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.expectCursorReport(test.awaited);
    decoder.feed(test.bytes, keys);
    EXPECT_EQ(decoder.takeDropped(), test.dropped);
    EXPECT_FALSE(decoder.takeDropped());
  }
}

TEST(KeyDecoder, APasteWithoutItsEndEndsAtTheWait) {
  const std::vector<std::string> rests = {
      "ab",
      E + "[20",
      E,
      "\xc3",
      "ab\r",
      "\xc2\x9b"
      "20",
      "\x9b"
      "201",
      "\xc2\x9d"
      "12;",
      "\x90"
      "1$",
      E + "]12;x" + E,
      "\xc2\x90"
      "1$r\xc2",
  };
  for (const std::string& rest : rests) {
    SCOPED_TRACE(visible(rest));
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(kPaste + rest, keys);
    EXPECT_TRUE(decoder.pending());
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.pending());
    EXPECT_TRUE(decoder.takeDropped());
    decoder.feed("\x05" + E + "[D" + E + "[DX" + E, keys);
    decoder.timeout(keys);
    decoder.feed("x", keys);
    std::vector<Key> expected;
    if (rest.starts_with("ab")) expected = {c('a'), c('b')};
    if (rest == "ab\r") expected.push_back(c(13));
    for (Key key : {c(5), kLeft, kLeft, c('X'), kEsc, c('x')}) expected.push_back(key);
    EXPECT_EQ(describe(keys), describe(expected));
  }
}

// The bytes 0x80-0x9F: in UTF-8 and where the locale's set makes them control codes (ASCII,
// ISO 8859) the raw CSI, OSC and DCS begin a sequence and ST ends a string; in the other 8-bit
// sets (KOI8-R, where 0x9D is «²», the Windows and IBM code pages) they are typed, in a paste
// too.
TEST(KeyDecoder, RawC1BytesAreControlsOnlyWhereTheCharacterSetMakesThemSo) {
  const Key enter = c(13);
  const struct {
    std::string bytes;
    std::vector<Key> controls;  // ASCII, ISO 8859 (UTF-8 alike, but for the non-ASCII bytes)
    std::vector<Key> letters;   // KOI8, code pages
  } cases[] = {
      {"\x9d"
       "12\r",
       {kIgnored, enter},
       {c(0x9D), c('1'), c('2'), enter}},
      {"\x9d"
       "12;x\x9c"
       "a",
       {c('a')},
       {c(0x9D), c('1'), c('2'), c(';'), c('x'), c(0x9C), c('a')}},
      {"\x90"
       "1$r2 q\x9c",
       {},
       {c(0x90), c('1'), c('$'), c('r'), c('2'), c(' '), c('q'), c(0x9C)}},
      {"\x9b"
       "D",
       {kLeft},
       {c(0x9B), c('D')}},
      {"\x9b"
       "3;4R",
       {},
       {c(0x9B), c('3'), c(';'), c('4'), c('R')}},
      {"\xc2\x9b"
       "A",
       {c(0xC2), kUp},
       {c(0xC2), c(0x9B), c('A')}},
      // The 7-bit forms are replies in every set; a raw ST ends one only where it is ST.
      {E + "]12;x\a" + E + "[3;4R", {}, {}},
      {E + "]12;x\x9c"
           "a",
       {c('a')},
       {kIgnored, c(0x9C), c('a')}},
      {kPaste +
           "a\x9b"
           "201~\x7f\x9d"
           "b" +
           kPasteEnd,
       {c('a')},
       {c('a'), c(0x9B), c('2'), c('0'), c('1'), c('~'), c(0x9D), c('b')}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(visible(test.bytes));
    for (const bool c1Controls : {true, false}) {
      SCOPED_TRACE(c1Controls ? "control codes" : "letters");
      const std::string expected = describe(c1Controls ? test.controls : test.letters);
      // Whole, byte by byte, and split at every point alike.
      std::vector<std::vector<std::string>> feeds = {{test.bytes}, {}};
      for (char ch : test.bytes) feeds[1].emplace_back(1, ch);
      for (std::size_t at = 1; at < test.bytes.size(); ++at) {
        feeds.push_back({test.bytes.substr(0, at), test.bytes.substr(at)});
      }
      for (const auto& chunks : feeds) {
        KeyDecoder decoder(127, false, c1Controls);
        std::vector<Key> keys;
        for (const std::string& chunk : chunks) decoder.feed(chunk, keys);
        EXPECT_FALSE(decoder.pending());
        ASSERT_EQ(describe(keys), expected) << chunks.size() << " reads";
      }
    }
  }
  // Where they are letters, an awaited report still comes in its 7-bit form.
  KeyDecoder decoder(127, false, false);
  std::vector<Key> keys;
  decoder.expectCursorReport(true);
  decoder.feed(
      "\x9b"
      "1;2R" +
          E + "[3;4R",
      keys);
  EXPECT_EQ(describe(keys), describe({c(0x9B), c('1'), c(';'), c('2'), c('R')}));
  EXPECT_EQ(decoder.takeCursorReport(), (std::pair{3, 4}));
}

// The set a locale's codeset names, as nl_langinfo spells it on glibc and the BSDs.
TEST(KeyDecoder, CharacterSetOfTheLocale) {
  const struct {
    std::string_view codeset;
    CharacterSet set;
  } cases[] = {
      {"UTF-8", CharacterSet::Utf8},
      {"utf8", CharacterSet::Utf8},
      {"ANSI_X3.4-1968", CharacterSet::C1Controls},  // the C locale
      {"US-ASCII", CharacterSet::C1Controls},
      {"646", CharacterSet::C1Controls},
      {"", CharacterSet::C1Controls},
      {"ISO-8859-1", CharacterSet::C1Controls},
      {"ISO8859-15", CharacterSet::C1Controls},
      {"iso_8859_5", CharacterSet::C1Controls},
      {"EUC-JP", CharacterSet::C1Controls},
      {"KOI8-R", CharacterSet::EightBit},
      {"KOI8-U", CharacterSet::EightBit},
      {"CP1251", CharacterSet::EightBit},
      {"CP1252", CharacterSet::EightBit},
      {"CP437", CharacterSet::EightBit},
      {"IBM437", CharacterSet::EightBit},
      {"CP850", CharacterSet::EightBit},
      {"IBM850", CharacterSet::EightBit},
      {"BIG5", CharacterSet::EightBit},
      {"GB18030", CharacterSet::EightBit},
      {"SHIFT_JIS", CharacterSet::EightBit},
      {"TIS-620", CharacterSet::C1Controls},
      {"GEORGIAN-PS", CharacterSet::EightBit},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.codeset));
    EXPECT_EQ(static_cast<int>(characterSetFor(test.codeset)), static_cast<int>(test.set));
  }
}

// Without UTF-8 a high byte is normally a character, but 0x9B, 0x9D and 0x90 open a CSI, OSC or
// DCS reply, and such a reply is swallowed here although none is awaited.
TEST(KeyDecoder, WithoutUtf8EightBitIntroducersStillStartReplies) {
  KeyDecoder decoder(127, false);
  std::vector<Key> keys;
  // The first 0x9C ends the colour reply and the second ends the style reply. The third has
  // nothing left to end, so it comes out as a character, like the 0xE9 after it.
  decoder.feed(
      "\x9b"
      "12;40R\x9d"
      "12;x\x9c\x90"
      "1$r2 q\x9c\x9c\xe9",
      keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(describe(keys), describe({c(0x9C), c(0xE9)}));
}

}  // namespace
}  // namespace console
