#include "console/terminal/paste.h"

namespace console {

void Paste::bracket(bool start, bool eightBit) {
  if (active_ && eightBit) return;
  active_ = start;
  afterCr_ = false;
  dropped_ = true;
}

void Paste::text(std::uint8_t b, std::vector<Key>& out) {
  const bool afterCr = std::exchange(afterCr_, false);
  if (b == '\r' || (b == '\n' && !afterCr)) {
    out.push_back(Key::character(13));
    afterCr_ = b == '\r';
  } else if (b == '\t' || (b >= 0x20 && b < 0x7F)) {
    out.push_back(Key::character(b));
  }
  // Any other control code (and the LF of a CR LF) is dropped: pasted, it would edit.
}

void Paste::timeout() {
  if (!active_) return;
  active_ = false;
  afterCr_ = false;
  dropped_ = true;
}

}  // namespace console
