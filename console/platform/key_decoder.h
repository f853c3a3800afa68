#pragma once
// Turns the bytes a terminal sends into keys of the PC keyboard, one byte at a time, so that
// a sequence split across reads decodes the same.
//
// The sequences of the common terminal families are all accepted whatever $TERM says. Alt
// arrives as an ESC prefix: Alt with a letter, a digit, minus or equals is a bell key, Alt with
// other printable characters and with editing keys is ignored, Alt with a function key is a
// bell key. ESC Tab is Shift-Tab (the Linux console sends it). ESC followed by any other
// control byte or by a non-ASCII byte is Esc and then that byte.
// Sequences that name no PC key are swallowed whole and reported as Kind::Ignored, also when a
// control byte or the Esc wait cuts them short (the control byte is then a key of its own).
// No bytes are buffered but a colour report's few: parameters saturate, so a sequence of any
// length takes fixed memory.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen/key.h"

namespace console {

class KeyDecoder {
 public:
  // `erase` is the terminal's erase character (termios VERASE), taken as Backspace; 0 means
  // the terminal has none. With `utf8` on, typed UTF-8 characters become code page 437 bytes.
  explicit KeyDecoder(std::uint8_t erase = 127, bool utf8 = true);

  void feed(std::string_view bytes, std::vector<Key>& out);
  // An escape sequence or UTF-8 character has begun and is not complete.
  bool pending() const;
  // No byte followed within the Esc wait: settles what is pending (a lone ESC is Esc).
  void timeout(std::vector<Key>& out);

  // A cursor position report `CSI row;col R` has the form of a modified F3 (xterm's Shift-F3 is
  // `CSI 1;2R`), so it is taken as a report only while one is awaited. Switching on forgets an
  // earlier report; the first report received switches it off again. Reports produce no key.
  void expectCursorReport(bool on);
  // The report received since the last call, as (row, column).
  std::optional<std::pair<int, int>> takeCursorReport();
  // While a cursor report is awaited, a colour report `OSC 12 ; colour BEL` (or ST before it;
  // or OSC 10, the default foreground's)
  // is taken too: the answer to asking for the cursor colour, which comes before the position.
  std::optional<std::string> takeCursorColourReport();

 private:
  enum class State : std::uint8_t { Ground, Esc, EscEsc, Csi, CsiBracket, Ss3, Utf8, Osc, OscEsc };

  // Handles one byte; false when the byte ended a sequence without belonging to it and must be
  // handled again in the new state.
  bool step(std::uint8_t b, std::vector<Key>& out);
  bool ground(std::uint8_t b, std::vector<Key>& out);
  bool escape(std::uint8_t b, std::vector<Key>& out);
  bool sequence(std::uint8_t b, std::vector<Key>& out);
  bool utf8Continuation(std::uint8_t b, std::vector<Key>& out);
  bool operatingSystemCommand(std::uint8_t b, std::vector<Key>& out);
  void startSequence(State state, bool alt);
  void finishSequence(std::uint8_t final, std::vector<Key>& out);
  // What an incomplete sequence amounts to when it is cut short.
  void abandon(std::vector<Key>& out);
  int letterModifier() const;
  Key csiKey(std::uint8_t final) const;
  Key ss3Key(std::uint8_t final) const;

  std::uint8_t erase_;
  bool utf8_;
  State state_ = State::Ground;

  // The escape sequence in progress. Parameters saturate, so any length takes fixed memory.
  bool alt_ = false;      // an extra ESC came first (rxvt's Alt)
  bool started_ = false;  // a byte followed the introducer
  bool odd_ = false;      // private marker, sub-parameter or intermediate: names no key
  int paramCount_ = 0;
  std::array<int, 4> params_{};

  // The UTF-8 character in progress.
  char32_t codePoint_ = 0;
  char32_t minimum_ = 0;  // smallest code point its length may encode
  int missing_ = 0;       // continuation bytes still to come

  bool expectReport_ = false;
  std::optional<std::pair<int, int>> report_;

  // The operating system command in progress (only while a report is awaited), kept whole
  // up to its limit; a longer one is swallowed and names nothing.
  static constexpr std::size_t kOscLimit = 40;
  std::array<char, kOscLimit> osc_{};
  std::size_t oscLength_ = 0;
  bool oscTooLong_ = false;
  std::optional<std::string> colourReport_;
};

}  // namespace console
