// A whole session on arbitrary input, through in-memory input and output.
//
// Input: a mode byte, two bytes for where the terminal's cursor stands at start, then the bytes
// typed. Mode 0 redirects both standard input and output (the bytes are the keys), mode 1 has
// a terminal for input only and mode 2 for both; with a terminal for input the bytes go
// through the key decoder. Every session must end, and within two reads after the input ran
// out: one that finds it gone and, at a terminal, the wait for a key after the report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/io/console_io.h"
#include "console/service/console.h"
#include "console/terminal/key_decoder.h"
#include "console/values/clock.h"
#include "console/values/random.h"
#include "fuzz_check.h"
#include "support/session.h"
#include "trainer/menu.h"

namespace {

using console::Key;
using console::Screen;

constexpr int kReadsAfterTheEnd = 2;

void checkScreen(const Screen& screen) {
  FUZZ_CHECK(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
  FUZZ_CHECK(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns + 1);
}

class FuzzIo final : public console::ConsoleIo {
 public:
  FuzzIo(std::vector<Key> keys, bool inputTerminal, bool outputTerminal, std::pair<int, int> start)
      : keys_(std::move(keys)), in_(inputTerminal), out_(outputTerminal), start_(start) {}

  const console::OutputKind& outputKind() const override {
    return console::outputKindFor(in_, out_, /*terminalEditsLines=*/false);
  }
  std::pair<int, int> startCursor() override { return start_; }
  std::optional<Key> readKey(const Screen& screen) override {
    checkScreen(screen);
    if (pos_ < keys_.size()) return keys_[pos_++];
    ++readsAfterTheEnd_;
    FUZZ_CHECK(readsAfterTheEnd_ <= kReadsAfterTheEnd);
    return std::nullopt;
  }
  bool keyWaiting() override { return pos_ < keys_.size(); }
  void discardTypeAhead() override { pos_ = keys_.size(); }
  console::OutputBuffer& stream() override { return stream_; }
  void bell() override {
    if (!out_) stream_.append("\a");
  }
  void pause(const Screen& screen, int) override { checkScreen(screen); }
  void finish(const Screen& screen) override { checkScreen(screen); }

  const std::string& output() {
    stream_.flush();
    return output_;
  }

 private:
  std::vector<Key> keys_;
  bool in_, out_;
  std::pair<int, int> start_;
  std::size_t pos_ = 0;
  int readsAfterTheEnd_ = 0;
  std::string output_;
  console::OutputBuffer stream_{output_};
};

console::TimeOfDay noon() {
  return {12, 0, 0, 0};
}

std::vector<Key> keysOf(std::string_view bytes, bool decoded) {
  std::vector<Key> keys;
  if (!decoded) {
    for (char c : bytes) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
    return keys;
  }
  console::KeyDecoder decoder;
  decoder.feed(bytes, keys);
  decoder.timeout(keys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  console::setClock(noon);
  const int mode = data[0] % 3;
  const std::pair<int, int> start{1 + data[1] % Screen::kRows, 1 + data[2] % Screen::kColumns};
  const std::string_view typed(reinterpret_cast<const char*>(data + 3), size - 3);

  FuzzIo io(keysOf(typed, mode != 0), mode != 0, mode == 2, start);
  console::Console con(io);
  console::RandomSource random;
  const int status = trainer::runProgram(con, random);
  FUZZ_CHECK(status == 0 || status == 1);
  checkScreen(con.screen());
  // With a terminal for output, everything goes to the screen.
  if (mode == 2) FUZZ_CHECK(io.output().empty());

  // Redirected both ways, the session is the one the tests' harness runs.
  if (mode == 0) {
    const testing_support::SessionResult harness = testing_support::runSession(std::string(typed));
    FUZZ_CHECK(harness.status == status);
    FUZZ_CHECK(harness.output == io.output());
  }
  return 0;
}
