#pragma once
// Which of the optional modes and queries the terminal named by TERM takes: the modes are set
// for the run and given back on every way out, the query is sent with the start's others.

#include <string_view>

namespace console {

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
