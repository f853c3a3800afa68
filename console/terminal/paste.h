#pragma once
// A pasted text, between the brackets `CSI 200~` and `ESC [ 201~` that bracketed paste mode
// puts around it: what its bytes type, so that a paste never edits. The key decoder feeds it
// the brackets it parses and the plain ASCII bytes of the text; the text's UTF-8 characters
// and 8-bit letters it decodes as it does typed ones, and its escape sequences it swallows.

#include <cstdint>
#include <utility>
#include <vector>

#include "console/screen/key.h"

namespace console {

class Paste {
 public:
  // Between the brackets: the decoder hands each byte outside a sequence to text().
  bool active() const { return active_; }

  // A bracket the decoder parsed, `CSI 200~` (`start`) or `CSI 201~`, with the 8-bit CSI or
  // the 7-bit one. Inside a paste an 8-bit bracket can only be the text's own and changes
  // nothing: terminals end a paste with the 7-bit form only.
  void bracket(bool start, bool eightBit);
  // An ASCII byte of the text other than ESC: its characters and Tab, one Enter for each line
  // end (CR, LF or CR LF); any other control code is dropped.
  void text(std::uint8_t b, std::vector<Key>& out);
  // Any other byte of the text: a CR before it and an LF after it are two line ends.
  void interrupt() { afterCr_ = false; }
  // No byte came within the wait: a paste whose end was lost ends here, so that the keys
  // after it are keys again.
  void timeout();

  // Whether a bracket was taken or the wait ended a paste since the last call.
  bool takeDropped() { return std::exchange(dropped_, false); }

 private:
  bool active_ = false;
  bool afterCr_ = false;  // the last byte was a CR: an LF now ends no second line
  bool dropped_ = false;
};

}  // namespace console
