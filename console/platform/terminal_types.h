#pragma once
// Which of the optional modes and queries the terminal named by TERM takes: the modes are set
// for the run and given back on every way out, the query is sent with the start's others.

#include <cstdint>
#include <string_view>

namespace console {

// What the locale's character set makes of the bytes from 0x80 up, as far as the keys go.
enum class CharacterSet : std::uint8_t {
  Utf8,
  // One byte a character, 0x80-0x9F control codes: ASCII (the C locale), every ISO 8859 set,
  // Thai TIS-620, and the EUC sets, whose characters use only 0x8E, 0x8F and 0xA1 up.
  C1Controls,
  // One byte a character, 0x80-0x9F letters or lead bytes too: KOI8, the Windows and IBM code
  // pages, Big5, GBK, Shift JIS, and any set not named above.
  EightBit,
};

// The set named by the locale's codeset (nl_langinfo(CODESET)): "UTF-8", "ANSI_X3.4-1968",
// "ISO-8859-5", "KOI8-R", "CP1251" and the like, in any case and with or without the dashes.
CharacterSet characterSetFor(std::string_view codeset);

// Bracketed paste (CSI ? 2004 h): the xterm family, VTE, kitty, alacritty, konsole,
// rxvt-unicode, st, mlterm, tmux under any of its names, and GNU screen, which passes it on to
// its terminal where that takes it. Not the Linux console, vt100, or a type not known to take
// it.
bool bracketedPasteFor(std::string_view term);

// Whether the terminal parses a DCS string, so that asking for the cursor style (DECRQSS)
// shows nothing where it has no answer. Never vt100, the Linux console, GNU screen's types.
bool cursorStyleQueryFor(std::string_view term);

// st sends its mouse wheel as Ctrl-Y and Ctrl-E to a program that takes no mouse reports, and
// Ctrl-E deletes to the end of the line: st is asked for mouse reports, which are dropped.
bool mouseReportsFor(std::string_view term);

}  // namespace console
