#pragma once
// The terminal's replies among the keys: the cursor position report, the colour and
// cursor-style reports (the answers to OSC 10/12 ; ? and to DECRQSS for DECSCUSR) and the
// mouse reports. None is a key: each is taken while a report is awaited, if it is one of those
// asked for, and dropped in any case.
//
// The key decoder parses the escape sequences and hands on what may be replies: a complete
// CSI sequence, the introducer of an OSC or a DCS (7-bit, or the 8-bit one raw or decoded from
// UTF-8) and then each byte of its string, which is collected here up to a fixed limit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace console {

// A complete CSI sequence as the decoder parsed it.
struct CsiSequence {
  std::uint8_t final;
  int paramCount;
  int first;  // the first two parameters, 0 where there are none
  int second;
  bool plain;     // no private marker, sub-parameter or intermediate, and no Alt prefix
  bool mouse;     // its first byte was '<', as in an SGR mouse report
  bool eightBit;  // introduced by the 8-bit CSI
};

class ReplyRecogniser {
 public:
  // What a raw byte (or a decoded code point) below 0xA0 introduces, where 0x80-0x9F are
  // control codes.
  enum class Introducer : std::uint8_t { None, Csi, Osc, Dcs };
  static Introducer eightBit(std::uint32_t c) {
    return c == 0x9B   ? Introducer::Csi
           : c == 0x9D ? Introducer::Osc
           : c == 0x90 ? Introducer::Dcs
                       : Introducer::None;
  }

  // `utf8`: 0xC2 0x9C is ST; `rawC1`: a raw 0x9C is ST.
  ReplyRecogniser(bool utf8, bool rawC1) : utf8_(utf8), rawC1_(rawC1) {}

  // Whether a complete CSI sequence is a reply, which gives no key. `CSI row;col R` is the
  // position report while one is awaited, and dropped any other time, except `CSI 1;m R` with
  // m from 2 to 8 in its 7-bit form: xterm's F3 with a modifier, which stays that key.
  bool csi(const CsiSequence& sequence);

  // ESC ] or ESC P followed by `b`: true when that begins a reply's string, which a digit
  // does (OSC 12;..., DCS 1$r...) or, in a DCS, '$'; `b` is then its first byte. False: the
  // ESC was Alt with the bracket or the P.
  bool startString(bool dcs, std::uint8_t b);
  // The 8-bit OSC or DCS, which always begins a string.
  void startString(bool dcs);
  enum class StringStep : std::uint8_t {
    More,      // the byte belongs to the string (a NUL pads it); more is to come
    Done,      // ST or BEL ended it
    CutShort,  // the byte cannot belong to it: the string is abandoned, the byte is a key
    CutAtEsc,  // an ESC in it began no ST: the ESC and the byte start a sequence
  };
  StringStep stringByte(std::uint8_t b);

  // A position report is taken while one is awaited. Switching on forgets earlier reports;
  // the first position report received switches it off again.
  void expectCursorReport(bool on);
  // Each report received since its last call: the position as (row, column), the colour (OSC
  // 12, or OSC 10, with BEL or ST), the cursor style (`DCS 1 $ r n SP q ST`: the digit n).
  std::optional<std::pair<int, int>> takeCursorReport() { return std::exchange(position_, {}); }
  std::optional<std::string> takeCursorColourReport() { return std::exchange(colour_, {}); }
  std::optional<std::string> takeCursorStyleReport() { return std::exchange(style_, {}); }
  // Whether a reply ended without being taken as a position since the last call.
  bool takeDropped() { return std::exchange(dropped_, false); }

 private:
  void finishString();

  bool utf8_;
  bool rawC1_;
  bool expectReport_ = false;
  bool dropped_ = false;
  std::optional<std::pair<int, int>> position_;
  std::optional<std::string> colour_;
  std::optional<std::string> style_;

  // The OSC or DCS in progress, kept whole up to its limit; a longer one is swallowed and
  // names nothing.
  enum class StringState : std::uint8_t {
    Text,
    Esc,  // after an ESC: ST if a backslash follows
    C2,   // after 0xC2: the UTF-8 form of ST if 0x9C follows
  };
  static constexpr std::size_t kStringLimit = 40;
  std::array<char, kStringLimit> string_{};
  std::size_t stringLength_ = 0;
  bool stringTooLong_ = false;
  bool dcs_ = false;
  StringState stringState_ = StringState::Text;
};

}  // namespace console
