#pragma once
// Every control sequence the program sends to a terminal: at start, while drawing, and on every
// way out, whichever row of the profile table it drives (terminal_profile.h). A test plays the
// program on every family's TERM and fails on a sequence that is not here.
//
// The forms are written as ECMA-48 names them: ESC = 0x1B, CSI = ESC [, OSC = ESC ], DCS = ESC P,
// ST = ESC \, SP = a space, BEL = 0x07, BS, CR and LF the control bytes. In a form, `n` stands
// for a decimal number and `*` for a text the terminal reported. Text goes out as printable
// ASCII or UTF-8; a cell never sends a control byte.

#include <string_view>

namespace console {

struct SentSequence {
  std::string_view form;
  std::string_view what;
};

inline constexpr SentSequence kSentSequences[] = {
    // Asked at start, when the keys come from the terminal, so that the answers can be read.
    {"OSC 12;? BEL", "the cursor colour (rxvt-unicode), to give it back"},
    {"OSC 10;? BEL", "the default foreground (mlterm), to give it back"},
    {"DCS $q SP q ST", "the cursor style (DECRQSS for DECSCUSR), to give it back"},
    {"CSI 6 n", "where the cursor stands (DSR), the last query: its answer ends the wait"},
    // Modes for the run, given back on every way out.
    {"CSI ?2004 h", "bracketed paste on"},
    {"CSI ?2004 l", "bracketed paste off"},
    {"CSI ?1000 h", "mouse reports on (st)"},
    {"CSI ?1006 h", "mouse reports in SGR form (st)"},
    {"CSI ?1006 l", "SGR mouse reports off"},
    {"CSI ?1000 l", "mouse reports off"},
    // Colours.
    {"CSI 0;37;40 m", "light grey on black, before the first drawing"},
    {"CSI 0 m", "the terminal's own colours, when it is given back"},
    {"OSC 12;7 BEL", "the cursor light grey, where it is drawn in the foreground (rxvt)"},
    {"OSC 12;* BEL", "the cursor colour the terminal had, given back"},
    {"OSC 10;rgb:c0c0/c0c0/c0c0 BEL", "the default foreground light grey (mlterm's cursor)"},
    {"OSC 10;* BEL", "the default foreground the terminal had, given back"},
    // The cursor's place.
    {"CSI H", "the cursor to row 1, column 1 (CUP)"},
    {"CSI n H", "the cursor to column 1 of row n"},
    {"CSI n;n H", "the cursor to a row and column"},
    {"CSI A", "one row up"},
    {"CSI n A", "n rows up"},
    {"CSI B", "one row down"},
    {"CSI n B", "n rows down"},
    {"CSI C", "one column right"},
    {"CSI n C", "n columns right"},
    {"CSI D", "one column left"},
    {"CSI n D", "n columns left"},
    {"CSI n G", "the cursor to column n (CHA)"},
    {"BS", "one column left"},
    {"CR", "column 1"},
    {"LF", "one row down; at the bottom of the scroll region, a scroll"},
    {"ESC 7", "save the cursor, around giving back the scroll region (DECSC)"},
    {"ESC 8", "restore the cursor (DECRC)"},
    // Erasing and scrolling.
    {"CSI 2 J", "erase the whole terminal: a full redraw; at the end of a cleared screen"},
    {"CSI K",
     "erase to the end of the row: where erasing fills with the background, and at an"
     " end that leaves the text, in the terminal's own colours"},
    {"CSI J", "erase below the cursor: at an end that leaves the text, the rows below 25"},
    {"CSI 1;n r", "the scroll region rows 1 to n (DECSTBM)"},
    {"CSI r", "the whole screen as the scroll region again"},
    // The cursor's shape and visibility.
    {"CSI ?25 l", "hide the cursor"},
    {"CSI ?25 h", "show the cursor"},
    {"CSI 3 SP q", "underline cursor (DECSCUSR), overwrite mode"},
    {"CSI 1 SP q", "block cursor, insert mode"},
    {"CSI n SP q", "the style the terminal reported, or its default (0; 2 for rxvt), given back"},
    {"CSI ?2 c", "underline cursor (the Linux console)"},
    {"CSI ?4 c", "lower half block cursor (the Linux console)"},
    {"CSI ?0 c", "the Linux console's default cursor, given back"},
    // Sound.
    {"BEL", "the bell, at most one a drawing"},
};

}  // namespace console
