#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/terminal/cp437.h"

namespace console {

namespace {

using Kind = Key::Kind;

constexpr std::uint8_t kEsc = 27;

// Modifier bits as xterm numbers them in its parameter (which is 1 plus these).
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;

constexpr int kParamLimit = 9999;  // saturates, so a huge parameter cannot wrap onto a key
constexpr int kCountLimit = 99;

constexpr Key key(Kind kind) {
  return Key{kind, 0};
}
constexpr Key functionKey(int n) {
  return Key{Kind::Function, static_cast<std::uint8_t>(n)};
}

unsigned modifierBits(int parameter) {
  return parameter > 1 ? static_cast<unsigned>(parameter - 1) : 0;
}

// A key with modifiers, as the PC keyboard reports it. Function keys above 12 are what the
// Linux console and rxvt send for Shift-F3 and up.
Key withModifiers(Key base, unsigned mods) {
  if (base.kind == Kind::Function) return mods != 0 || base.code > 12 ? key(Kind::BellOnly) : base;
  if (base.kind == Kind::Ignored || base.kind == Kind::BellOnly) return base;
  mods &= ~kShift;  // Shift does not change a cursor or editing key
  if (mods == 0) return base;
  if (mods != kCtrl) return key(Kind::Ignored);
  switch (base.kind) {
    case Kind::Left:
      return key(Kind::CtrlLeft);
    case Kind::Right:
      return key(Kind::CtrlRight);
    case Kind::Home:
      return key(Kind::CtrlHome);
    case Kind::End:
      return key(Kind::CtrlEnd);
    case Kind::PgUp:
      return key(Kind::CtrlPgUp);
    case Kind::PgDn:
      return key(Kind::CtrlPgDn);
    default:
      return key(Kind::Ignored);
  }
}

// The key numbers of `CSI n ~` (and of rxvt's `$ ^ @` endings).
Key numberedKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return key(Kind::Home);
    case 2:
      return key(Kind::Insert);
    case 3:
      return key(Kind::Delete);
    case 4:
    case 8:
      return key(Kind::End);
    case 5:
      return key(Kind::PgUp);
    case 6:
      return key(Kind::PgDn);
    default:
      break;
  }
  // F1-F20 with the gaps of the VT220 numbering.
  if (n >= 11 && n <= 15) return functionKey(n - 10);
  if (n >= 17 && n <= 21) return functionKey(n - 11);
  if (n >= 23 && n <= 26) return functionKey(n - 12);
  if (n >= 28 && n <= 29) return functionKey(n - 13);
  if (n >= 31 && n <= 34) return functionKey(n - 14);
  return key(Kind::Ignored);
}

// st, with keypad application mode off (the mode it starts in), sends its editing keys as the
// editing functions they stand for: Insert CSI 4h (Shift: CSI 4l), Delete CSI P (Shift:
// CSI 2K, Ctrl: CSI M), Ctrl-Insert CSI L, Ctrl-End CSI J, Shift-End CSI K, Shift-Home CSI 2J.
// The key and its modifiers; none for other forms of these finals.
std::optional<std::pair<Key, unsigned>> stEditingKey(std::uint8_t final, int paramCount,
                                                     int number) {
  const int n = paramCount == 0 ? 0 : paramCount == 1 && number > 0 ? number : -1;
  switch (final) {
    case 'h':
    case 'l':
      if (n == 4) return std::pair{key(Kind::Insert), final == 'l' ? kShift : 0u};
      break;
    case 'P':
      if (n == 0) return std::pair{key(Kind::Delete), 0u};
      break;
    case 'M':
      if (n == 0) return std::pair{key(Kind::Delete), kCtrl};
      break;
    case 'L':
      if (n == 0) return std::pair{key(Kind::Insert), kCtrl};
      break;
    case 'J':
      if (n == 0) return std::pair{key(Kind::End), kCtrl};
      if (n == 2) return std::pair{key(Kind::Home), kShift};
      break;
    case 'K':
      if (n == 0) return std::pair{key(Kind::End), kShift};
      if (n == 2) return std::pair{key(Kind::Delete), kShift};
      break;
    default:
      break;
  }
  return std::nullopt;
}

Key arrow(int index) {
  constexpr Kind kArrows[] = {Kind::Up, Kind::Down, Kind::Right, Kind::Left};
  return key(kArrows[index]);
}

// Finals that mean the same after CSI and SS3.
Key letterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      return arrow(final - 'A');
    case 'H':
      return key(Kind::Home);
    case 'F':
      return key(Kind::End);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(final - 'P' + 1);
    case 'Z':
      return key(Kind::ShiftTab);
    default:
      return key(Kind::Ignored);
  }
}

// The numeric keypad in application mode, where it still types its characters.
Key keypadKey(std::uint8_t final) {
  if (final >= 'p' && final <= 'y')
    return Key::character(static_cast<std::uint8_t>(final - 'p' + '0'));
  switch (final) {
    case 'M':
      return Key::character(13);
    case 'X':
      return Key::character('=');
    case 'j':
      return Key::character('*');
    case 'k':
      return Key::character('+');
    case 'l':
      return Key::character(',');
    case 'm':
      return Key::character('-');
    case 'n':
      return Key::character('.');
    case 'o':
      return Key::character('/');
    default:
      return key(Kind::Ignored);
  }
}

}  // namespace

// In UTF-8 a raw 0x80-0x9F is no character: it can only be a terminal's 8-bit control.
KeyDecoder::KeyDecoder(std::uint8_t erase, bool utf8, bool c1Controls)
    : erase_(erase), utf8_(utf8), rawC1_(utf8 || c1Controls), replies_(utf8, rawC1_) {}

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (paste_.active()) {
      pasted(b, out);
      continue;
    }
    while (!step(b, out)) {
    }
  }
}

// Plain text goes to the paste; UTF-8 and 8-bit characters decode as typed ones.
void KeyDecoder::pasted(std::uint8_t b, std::vector<Key>& out) {
  for (;;) {
    if (state_ == State::Ground && b < 0x80 && b != kEsc) {
      paste_.text(b, out);
      return;
    }
    paste_.interrupt();
    if (state_ == State::Ground || state_ == State::Utf8) {
      if (step(b, out)) return;
      continue;
    }
    // Inside a sequence: only the paste's end has an effect.
    discard_.clear();
    if (step(b, discard_)) return;
  }
}

bool KeyDecoder::pending() const {
  return state_ != State::Ground || paste_.active();
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  if (paste_.active()) {
    discard_.clear();
    abandon(discard_);
    paste_.timeout();
    return;
  }
  abandon(out);
}

void KeyDecoder::expectCursorReport(bool on) {
  replies_.expectCursorReport(on);
}

std::optional<std::string> KeyDecoder::takeCursorColourReport() {
  return replies_.takeCursorColourReport();
}

std::optional<std::string> KeyDecoder::takeCursorStyleReport() {
  return replies_.takeCursorStyleReport();
}

std::optional<std::pair<int, int>> KeyDecoder::takeCursorReport() {
  return replies_.takeCursorReport();
}

bool KeyDecoder::step(std::uint8_t b, std::vector<Key>& out) {
  switch (state_) {
    case State::Ground:
      return ground(b, out);
    case State::Esc:
    case State::EscEsc:
      return escape(b, out);
    case State::EscBracket:
    case State::EscP:
      return stringIntroducer(b, out);
    case State::Csi:
    case State::CsiBracket:
    case State::Ss3:
      return sequence(b, out);
    case State::Utf8:
      return utf8Continuation(b, out);
    case State::String:
      return controlString(b, out);
  }
  return true;
}

bool KeyDecoder::ground(std::uint8_t b, std::vector<Key>& out) {
  if (b == kEsc) {
    state_ = State::Esc;
  } else if (erase_ != 0 && b == erase_) {
    out.push_back(Key::character(8));
  } else if (b < 0x80) {
    out.push_back(Key::character(b));
  } else {
    highByte(b, out);
  }
  return true;
}

// Out of the way of plain typing, which keeps ground() small enough to be inlined.
void KeyDecoder::highByte(std::uint8_t b, std::vector<Key>& out) {
  if (rawC1_ && startEightBit(b)) return;  // a reply with an 8-bit introducer
  if (!utf8_) {
    out.push_back(Key::character(b));
    return;
  }
  auto start = [this](unsigned bits, int missing, char32_t minimum) {
    state_ = State::Utf8;
    codePoint_ = bits;
    missing_ = missing;
    minimum_ = minimum;
  };
  if (b >= 0xC2 && b <= 0xDF) {
    start(b & 0x1Fu, 1, 0x80);
  } else if (b >= 0xE0 && b <= 0xEF) {
    start(b & 0x0Fu, 2, 0x800);
  } else if (b >= 0xF0 && b <= 0xF4) {
    start(b & 0x07u, 3, 0x10000);
  } else {
    out.push_back(key(Kind::Unencodable));  // a stray continuation or a byte UTF-8 never uses
  }
}

bool KeyDecoder::startEightBit(std::uint32_t c) {
  using Introducer = ReplyRecogniser::Introducer;
  const Introducer introducer = ReplyRecogniser::eightBit(c);
  switch (introducer) {
    case Introducer::Csi:
      startSequence(State::Csi, false);
      eightBit_ = true;
      return true;
    case Introducer::Osc:
    case Introducer::Dcs:
      state_ = State::String;
      replies_.startString(introducer == Introducer::Dcs);
      return true;
    case Introducer::None:
      break;
  }
  return false;
}

bool KeyDecoder::escape(std::uint8_t b, std::vector<Key>& out) {
  const bool doubled = state_ == State::EscEsc;
  if (b == 0) return true;
  if (b == '[') {
    startSequence(State::Csi, doubled);
    return true;
  }
  if (b == 'O') {
    startSequence(State::Ss3, doubled);
    return true;
  }
  if ((b == ']' || b == 'P') && !doubled) {
    state_ = b == ']' ? State::EscBracket : State::EscP;
    return true;
  }
  if (doubled) {
    // Two ESCs not followed by a sequence: the first was a key of its own.
    out.push_back(Key::character(kEsc));
    state_ = b == kEsc ? State::EscEsc : State::Esc;
    return b == kEsc;
  }
  if (b == kEsc) {
    state_ = State::EscEsc;
    return true;
  }
  state_ = State::Ground;
  if (isAsciiAlnum(b) || b == '-' || b == '=') {
    out.push_back(key(Kind::BellOnly));
    return true;
  }
  if (b >= 0x20 && b <= 0x7E) {
    out.push_back(key(Kind::Ignored));
    return true;
  }
  if (b == '\t') {
    out.push_back(key(Kind::ShiftTab));  // the Linux console's Shift-Tab
    return true;
  }
  // Esc typed just before a control key or a non-ASCII character.
  out.push_back(Key::character(kEsc));
  return false;
}

void KeyDecoder::startSequence(State state, bool alt) {
  state_ = state;
  alt_ = alt;
  started_ = false;
  odd_ = false;
  mouse_ = false;
  eightBit_ = false;
  paramCount_ = 0;
  params_.fill(0);
}

bool KeyDecoder::stringIntroducer(std::uint8_t b, std::vector<Key>& out) {
  if (b == 0) return true;
  const bool dcs = state_ == State::EscP;
  if (replies_.startString(dcs, b)) {
    state_ = State::String;
    return true;
  }
  // Alt with the bracket or the P, then a key.
  state_ = State::Ground;
  out.push_back(key(dcs ? Kind::BellOnly : Kind::Ignored));
  return false;
}

bool KeyDecoder::sequence(std::uint8_t b, std::vector<Key>& out) {
  if (b == 0) return true;
  if (b < 0x20 || b > 0x7E) {
    // A control or non-ASCII byte cannot be part of a sequence: it is a key of its own.
    abandon(out);
    return false;
  }
  if (state_ == State::CsiBracket) {
    // The Linux console's F1-F5: CSI [ followed by exactly one byte.
    state_ = State::Ground;
    const Key base = b >= 'A' && b <= 'E' ? functionKey(b - 'A' + 1) : key(Kind::Ignored);
    out.push_back(withModifiers(base, alt_ ? kAlt : 0));
    return true;
  }
  if (state_ == State::Csi && !started_ && b == '[') {
    state_ = State::CsiBracket;
    return true;
  }
  const bool first = !started_;
  started_ = true;
  if (b >= '0' && b <= '9') {
    paramCount_ = std::max(paramCount_, 1);
    const auto index = static_cast<std::size_t>(paramCount_ - 1);
    if (index < params_.size()) {
      params_[index] = std::min(params_[index] * 10 + (b - '0'), kParamLimit);
    }
  } else if (b == ';') {
    paramCount_ = std::min(std::max(paramCount_, 1) + 1, kCountLimit);
  } else if (b >= 0x3A && b <= 0x3F) {
    odd_ = true;  // sub-parameters and private markers: replies and protocols, not keys
    mouse_ = mouse_ || (first && b == '<' && state_ == State::Csi);
  } else if (b == '$' && state_ == State::Csi && paramCount_ == 1 && !odd_) {
    // rxvt ends Shift-modified keys with '$', formally an intermediate: CSI 2$ is complete,
    // or the key typed next would be taken as the final.
    finishSequence(b, out);
  } else if (b <= 0x2F) {
    odd_ = true;  // intermediates
  } else {
    finishSequence(b, out);
  }
  return true;
}

void KeyDecoder::finishSequence(std::uint8_t final, std::vector<Key>& out) {
  const State state = state_;
  state_ = State::Ground;
  if (state == State::Csi) {
    const bool plain = !odd_ && !alt_;
    if (replies_.csi({final, paramCount_, params_[0], params_[1], plain, mouse_, eightBit_})) {
      return;
    }
    if (plain && final == '~' && paramCount_ == 1 && (params_[0] == 200 || params_[0] == 201)) {
      paste_.bracket(params_[0] == 200, eightBit_);
      return;
    }
  }
  out.push_back(state == State::Csi ? csiKey(final) : ss3Key(final));
}

int KeyDecoder::letterModifier() const {
  // CSI 1;5A as xterm sends it now, CSI 5A and SS3 5A as older terminals do.
  if (paramCount_ == 2) return params_[1];
  if (paramCount_ == 1) return params_[0];
  return 1;
}

Key KeyDecoder::csiKey(std::uint8_t final) const {
  if (odd_ || paramCount_ > 2) return key(Kind::Ignored);
  const unsigned alt = alt_ ? kAlt : 0;
  const int number = paramCount_ >= 1 ? params_[0] : 0;
  if (const auto st = stEditingKey(final, paramCount_, number)) {
    return withModifiers(st->first, st->second | alt);
  }
  switch (final) {
    case '~':
      return withModifiers(numberedKey(number),
                           modifierBits(paramCount_ == 2 ? params_[1] : 1) | alt);
    case '$':
      return withModifiers(numberedKey(number), kShift | alt);
    case '^':
      return withModifiers(numberedKey(number), kCtrl | alt);
    case '@':
      return withModifiers(numberedKey(number), kCtrl | kShift | alt);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      return withModifiers(arrow(final - 'a'), kShift | alt);  // rxvt's Shift-arrows
    default:
      return withModifiers(letterKey(final), modifierBits(letterModifier()) | alt);
  }
}

Key KeyDecoder::ss3Key(std::uint8_t final) const {
  if (odd_ || paramCount_ > 2) return key(Kind::Ignored);
  const unsigned mods = modifierBits(letterModifier()) | (alt_ ? kAlt : 0);
  if (final >= 'a' && final <= 'd') return withModifiers(arrow(final - 'a'), kCtrl | mods);  // rxvt
  const Key keypad = keypadKey(final);
  return withModifiers(keypad.kind == Kind::Char ? keypad : letterKey(final), mods);
}

void KeyDecoder::abandon(std::vector<Key>& out) {
  const State state = state_;
  state_ = State::Ground;
  switch (state) {
    case State::Ground:
      break;
    case State::Esc:
      out.push_back(Key::character(kEsc));
      break;
    case State::EscEsc:
      out.push_back(Key::character(kEsc));
      out.push_back(Key::character(kEsc));
      break;
    case State::Ss3:
      // ESC O alone is Alt with the letter O.
      out.push_back(key(!started_ && !alt_ ? Kind::BellOnly : Kind::Ignored));
      break;
    case State::EscP:
      out.push_back(key(Kind::BellOnly));  // Alt-P
      break;
    case State::EscBracket:
    case State::Csi:
    case State::CsiBracket:
    case State::String:
      out.push_back(key(Kind::Ignored));
      break;
    case State::Utf8:
      out.push_back(key(Kind::Unencodable));
      break;
  }
}

bool KeyDecoder::controlString(std::uint8_t b, std::vector<Key>& out) {
  switch (replies_.stringByte(b)) {
    case ReplyRecogniser::StringStep::More:
      return true;
    case ReplyRecogniser::StringStep::Done:
      state_ = State::Ground;
      return true;
    case ReplyRecogniser::StringStep::CutShort:
      abandon(out);  // the byte is a key of its own
      return false;
    case ReplyRecogniser::StringStep::CutAtEsc:
      abandon(out);
      state_ = State::Esc;  // that ESC began something else
      return false;
  }
  return true;
}

bool KeyDecoder::utf8Continuation(std::uint8_t b, std::vector<Key>& out) {
  if ((b & 0xC0) != 0x80) {
    abandon(out);
    return false;
  }
  codePoint_ = (codePoint_ << 6) | static_cast<char32_t>(b & 0x3F);
  if (--missing_ > 0) return true;
  state_ = State::Ground;
  const bool valid = codePoint_ >= minimum_ && codePoint_ <= 0x10FFFF &&
                     (codePoint_ < 0xD800 || codePoint_ > 0xDFFF);
  if (valid && codePoint_ < 0xA0 && startEightBit(codePoint_)) return true;  // C2 9B and the like
  // The picture glyphs of the control codes are not typed as those codes: a pasted arrow
  // would otherwise act as Esc or Enter.
  const int byte = valid ? cp437FromCodePoint(codePoint_) : -1;
  out.push_back(byte >= 32 ? Key::character(static_cast<std::uint8_t>(byte))
                           : key(Kind::Unencodable));
  return true;
}

}  // namespace console
