// The key decoder on arbitrary terminal bytes. The first byte sets the decoder up (erase
// character, UTF-8 or what the 8-bit set makes of 0x80-0x9F, an awaited cursor report) and
// how the rest is cut into reads.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen/key.h"
#include "console/terminal/key_decoder.h"
#include "fuzz_check.h"

namespace {

using Kind = console::Key::Kind;

struct Setup {
  std::uint8_t erase;
  bool utf8;
  bool c1Controls;
  bool expectReport;
  std::size_t chunk;  // bytes per read in the split feed
};

Setup setupFrom(std::uint8_t b) {
  constexpr std::uint8_t kErase[] = {127, 8, 0, 127};
  return {kErase[b & 3], (b & 4) == 0, (b & 16) == 0, (b & 8) != 0, std::size_t{1} + (b >> 5)};
}

console::KeyDecoder decoderFor(const Setup& setup) {
  console::KeyDecoder decoder(setup.erase, setup.utf8, setup.c1Controls);
  decoder.expectCursorReport(setup.expectReport);
  return decoder;
}

void checkKey(const console::Key& key) {
  FUZZ_CHECK(key.kind <= Kind::Unencodable);
  if (key.kind == Kind::Function) FUZZ_CHECK(key.code >= 1 && key.code <= 12);
  if (key.kind != Kind::Char && key.kind != Kind::Function) FUZZ_CHECK(key.code == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Setup setup = setupFrom(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // One byte at a time. Each byte either leaves a sequence (or a paste) pending or completes
  // what began when nothing was pending; what completes gives at least one key, a report, or
  // is a reply or a paste that gives none. A byte fed with nothing pending that is plain ASCII
  // is its own key.
  console::KeyDecoder single = decoderFor(setup);
  std::vector<console::Key> keys;
  std::size_t atRest = 0;  // keys given when the decoder last had nothing pending
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    const bool wasPending = single.pending();
    const std::size_t before = keys.size();
    single.feed(std::string_view(&c, 1), keys);
    const bool colour = single.takeCursorColourReport().has_value();
    const bool style = single.takeCursorStyleReport().has_value();
    const bool dropped = single.takeDropped();
    const bool reported = single.takeCursorReport().has_value() || colour || style || dropped;
    if (!single.pending()) {
      FUZZ_CHECK(keys.size() > atRest || reported);
      atRest = keys.size();
    }
    if (!wasPending && b >= 0x20 && b <= 0x7E && b != setup.erase) {
      FUZZ_CHECK(keys.size() == before + 1 && keys.back() == console::Key::character(b));
    }
    // Bytes are never multiplied: each key stands for at least one byte.
    FUZZ_CHECK(keys.size() <= static_cast<std::size_t>(&c - bytes.data()) + 1);
  }
  // A sequence cut short by the end of the bytes still gives a key; a paste ends.
  const bool cutShort = single.pending();
  const std::size_t beforeTimeout = keys.size();
  single.timeout(keys);
  FUZZ_CHECK(!single.pending());
  FUZZ_CHECK(!cutShort || keys.size() > beforeTimeout || single.takeDropped());
  FUZZ_CHECK(keys.size() <= bytes.size());
  for (const console::Key& key : keys) checkKey(key);

  // The same bytes in reads of another size decode to the same keys.
  console::KeyDecoder split = decoderFor(setup);
  std::vector<console::Key> splitKeys;
  for (std::size_t at = 0; at < bytes.size(); at += setup.chunk) {
    split.feed(bytes.substr(at, setup.chunk), splitKeys);
    (void)split.takeCursorReport();
    (void)split.takeCursorColourReport();
    (void)split.takeCursorStyleReport();
  }
  split.timeout(splitKeys);
  FUZZ_CHECK(splitKeys == keys);

  // After a timeout nothing is left over: a fresh byte decodes as it would at the start.
  std::vector<console::Key> after;
  single.feed("a", after);
  FUZZ_CHECK(after.size() == 1 && after[0] == console::Key::character('a'));
  return 0;
}
