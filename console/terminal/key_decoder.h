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
// A NUL inside a sequence is skipped, as terminals pad with it.
//
// The terminal's replies (cursor position, colour and cursor-style reports, mouse reports) are
// recognised whenever they come and give no key, with 7-bit or 8-bit introducers (CSI 0x9B,
// OSC 0x9D, DCS 0x90, ST 0x9C, in their UTF-8 form, or raw where the character set makes
// those bytes control codes; elsewhere they are letters and typed). A pasted text (between
// CSI 200~ and ESC [ 201~) gives its characters, Tab, and one Enter for each line end (CR, LF
// or CR LF); its other control codes and escape sequences, 8-bit ones too, are dropped, so
// that a paste never edits. Only the 7-bit end ends it: terminals send no other, and an 8-bit
// one can only be the pasted text's own.
// The replies are ReplyRecogniser's and the paste's state is Paste's: the decoder parses the
// sequences and feeds them.
// No bytes are buffered but a report's few: parameters saturate, so a sequence of any length
// takes fixed memory.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen/key.h"
#include "console/terminal/paste.h"
#include "console/terminal/replies.h"

namespace console {

class KeyDecoder {
 public:
  // `erase` is the terminal's erase character (termios VERASE), taken as Backspace; 0 means
  // the terminal has none. With `utf8` on, typed UTF-8 characters become code page 437 bytes;
  // off, each byte is a character, and `c1Controls` says whether bytes 0x80-0x9F are control
  // codes there (ASCII, ISO 8859) or letters (KOI8, the Windows and IBM code pages).
  explicit KeyDecoder(std::uint8_t erase = 127, bool utf8 = true, bool c1Controls = true);

  void feed(std::string_view bytes, std::vector<Key>& out);
  // An escape sequence, a UTF-8 character or a paste has begun and is not complete.
  bool pending() const;
  // No byte followed within the Esc wait: settles what is pending (a lone ESC is Esc). A paste
  // whose end does not come ends here, so that a lost end cannot keep every key a character.
  void timeout(std::vector<Key>& out);

  // A cursor position report `CSI row;col R` is taken while one is awaited. Switching on
  // forgets earlier reports; the first position report received switches it off again. Any
  // other time it is dropped, except `CSI 1;m R` with m from 2 to 8: xterm's F3 with a
  // modifier has that form (Shift-F3 is `CSI 1;2R`), and it stays that key.
  void expectCursorReport(bool on);
  // The report received since the last call, as (row, column).
  std::optional<std::pair<int, int>> takeCursorReport();
  // While a cursor report is awaited, a colour report `OSC 12 ; colour BEL` (or ST before it;
  // or OSC 10, the default foreground's)
  // is taken too: the answer to asking for the cursor colour, which comes before the position.
  std::optional<std::string> takeCursorColourReport();
  // Likewise the answer to asking for the cursor style (DECRQSS for DECSCUSR,
  // `DCS 1 $ r n SP q ST`): the parameter n, a digit.
  std::optional<std::string> takeCursorStyleReport();
  // Whether something ended without a key since the last call, as it should: a reply, a mouse
  // report, a paste's bracket, a paste ended by the wait. For checks that every byte counts.
  bool takeDropped() {
    const bool reply = replies_.takeDropped();  // both taken: none is left for the next call
    return paste_.takeDropped() || reply;
  }

 private:
  enum class State : std::uint8_t {
    Ground,
    Esc,
    EscEsc,
    EscBracket,  // ESC ]: an OSC reply if a digit follows, else Alt-]
    EscP,        // ESC P: a DCS reply if a digit or '$' follows, else Alt-P
    Csi,
    CsiBracket,
    Ss3,
    Utf8,
    String,  // the text of an OSC or a DCS, up to its ST or BEL: the replies collect it
  };

  // Handles one byte; false when the byte ended a sequence without belonging to it and must be
  // handled again in the new state.
  bool step(std::uint8_t b, std::vector<Key>& out);
  bool ground(std::uint8_t b, std::vector<Key>& out);
  [[gnu::noinline]] void highByte(std::uint8_t b, std::vector<Key>& out);
  bool escape(std::uint8_t b, std::vector<Key>& out);
  bool sequence(std::uint8_t b, std::vector<Key>& out);
  bool utf8Continuation(std::uint8_t b, std::vector<Key>& out);
  bool stringIntroducer(std::uint8_t b, std::vector<Key>& out);
  bool controlString(std::uint8_t b, std::vector<Key>& out);
  // Bytes of a paste: what they would be as keys is kept only for plain text.
  void pasted(std::uint8_t b, std::vector<Key>& out);
  // An 8-bit introducer, raw or decoded from UTF-8; false when `c` is none.
  bool startEightBit(std::uint32_t c);
  void startSequence(State state, bool alt);
  void finishSequence(std::uint8_t final, std::vector<Key>& out);
  // What an incomplete sequence amounts to when it is cut short.
  void abandon(std::vector<Key>& out);
  int letterModifier() const;
  Key csiKey(std::uint8_t final) const;
  Key ss3Key(std::uint8_t final) const;

  std::uint8_t erase_;
  bool utf8_;
  bool rawC1_;  // raw 0x80-0x9F are control codes: 0x9B, 0x9D and 0x90 introduce, 0x9C ends
  State state_ = State::Ground;

  // The escape sequence in progress. Parameters saturate, so any length takes fixed memory.
  bool alt_ = false;       // an extra ESC came first (rxvt's Alt)
  bool started_ = false;   // a byte followed the introducer
  bool odd_ = false;       // private marker, sub-parameter or intermediate: names no key
  bool mouse_ = false;     // began with '<': an SGR mouse report when it ends in M or m
  bool eightBit_ = false;  // began with the 8-bit CSI: a final R is a report, never F3
  int paramCount_ = 0;
  std::array<int, 4> params_{};

  // The UTF-8 character in progress.
  char32_t codePoint_ = 0;
  char32_t minimum_ = 0;  // smallest code point its length may encode
  int missing_ = 0;       // continuation bytes still to come

  ReplyRecogniser replies_;
  Paste paste_;
  std::vector<Key> discard_;  // what a sequence inside a paste would have been
};

}  // namespace console
