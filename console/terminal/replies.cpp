#include "console/terminal/replies.h"

#include <string_view>

namespace console {

namespace {

constexpr std::uint8_t kEsc = 27;

}  // namespace

bool ReplyRecogniser::csi(const CsiSequence& sequence) {
  if (sequence.plain && sequence.final == 'R' && sequence.paramCount == 2) {
    if (expectReport_) {
      position_ = std::pair{sequence.first, sequence.second};
      expectReport_ = false;
      return true;
    }
    // A report nobody waits for is dropped. xterm's F3 with a modifier has the form of row 1
    // (Shift-F3 is CSI 1;2R) and stays that key; no terminal sends a key with 8-bit CSI.
    const int m = sequence.second;
    if (sequence.eightBit || sequence.first != 1 || m < 2 || m > 8) {
      dropped_ = true;
      return true;
    }
    return false;
  }
  if (sequence.mouse && (sequence.final == 'M' || sequence.final == 'm')) {
    dropped_ = true;  // an SGR mouse report
    return true;
  }
  return false;
}

bool ReplyRecogniser::startString(bool dcs, std::uint8_t b) {
  if ((b < '0' || b > '9') && (!dcs || b != '$')) return false;
  startString(dcs);
  stringByte(b);
  return true;
}

void ReplyRecogniser::startString(bool dcs) {
  dcs_ = dcs;
  stringLength_ = 0;
  stringTooLong_ = false;
  stringState_ = StringState::Text;
}

ReplyRecogniser::StringStep ReplyRecogniser::stringByte(std::uint8_t b) {
  if (b == 0) return StringStep::More;
  if (stringState_ != StringState::Text) {
    const bool esc = stringState_ == StringState::Esc;
    if (b == (esc ? '\\' : 0x9C)) {
      finishString();
      return StringStep::Done;
    }
    return esc ? StringStep::CutAtEsc : StringStep::CutShort;
  }
  if (b == 7 || (b == 0x9C && rawC1_)) {
    finishString();
    return StringStep::Done;
  }
  if (b == kEsc) {
    stringState_ = StringState::Esc;
  } else if (b == 0xC2 && utf8_) {
    stringState_ = StringState::C2;
  } else if (b < 0x20 || b > 0x7E) {
    return StringStep::CutShort;
  } else if (stringLength_ < string_.size()) {
    string_[stringLength_++] = static_cast<char>(b);
  } else {
    stringTooLong_ = true;
  }
  return StringStep::More;
}

void ReplyRecogniser::finishString() {
  dropped_ = true;
  if (!expectReport_ || stringTooLong_) return;
  const std::string_view text(string_.data(), stringLength_);
  if (!dcs_) {
    if (text.starts_with("12;") || text.starts_with("10;")) colour_ = std::string(text.substr(3));
    return;
  }
  // "1$r" and the style's parameter with " q" (older xterms said 0 for a valid request).
  if (text.size() == 6 && (text[0] == '0' || text[0] == '1') && text.substr(1, 2) == "$r" &&
      text[3] >= '0' && text[3] <= '6' && text.substr(4) == " q") {
    style_ = std::string(text.substr(3, 1));
  }
}

void ReplyRecogniser::expectCursorReport(bool on) {
  expectReport_ = on;
  if (on) {
    position_.reset();
    colour_.reset();
    style_.reset();
  }
}

}  // namespace console
