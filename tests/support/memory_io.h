#pragma once
// A ConsoleIo over strings: a whole session in memory, as if both standard input and
// standard output were redirected, or as if one or both were terminals (the keys are still
// the input's bytes; the screen is the Console's own model), or as a terminal that edits each
// line itself.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/io/console_io.h"

namespace testing_support {

class MemoryIo final : public console::ConsoleIo {
 public:
  explicit MemoryIo(std::string input, bool inputIsTerminal = false, bool outputIsTerminal = false)
      : input_(std::move(input)),
        inputTerminal_(inputIsTerminal),
        outputTerminal_(outputIsTerminal) {}

  const console::OutputKind& outputKind() const override {
    return console::outputKindFor(inputTerminal_, outputTerminal_, linesByTerminal_);
  }
  std::optional<console::Key> readKey(const console::Screen&) override {
    if (pos_ >= input_.size()) return std::nullopt;
    ++keysRead_;
    return console::Key::character(static_cast<std::uint8_t>(input_[pos_++]));
  }
  bool keyWaiting() override { return pos_ < input_.size(); }
  void discardTypeAhead() override { pos_ = input_.size(); }
  std::string_view readAheadKeys() override {
    return oneByOne_ ? std::string_view() : std::string_view(input_).substr(pos_);
  }
  void takeKeys(std::size_t count) override {
    // Taken bytes may be overwritten by the next read; here they are at once.
    if (spoilTaken_) std::fill_n(input_.begin() + static_cast<std::ptrdiff_t>(pos_), count, '\x7f');
    pos_ += count;
    keysRead_ += count;
  }
  console::OutputBuffer& stream() override { return stream_; }
  void bell() override { stream_.append("\a"); }
  void pause(const console::Screen&, int) override {}
  void finish(const console::Screen&) override {}

  const std::string& output() {
    stream_.flush();
    return output_;
  }
  // Every key through readKey, as from an input that offers none read ahead.
  void takeKeysOneByOne() { oneByOne_ = true; }
  // Plays a terminal that edits each line itself (TERM dumb): the input is that terminal, and
  // its bytes are what it sends, each line's characters then Enter (13), or Ctrl-C (3) for the
  // interrupt. The output is a stream, or, when the output is a terminal, the same terminal,
  // whose echo has shown each line. Called before the Console is made.
  void letTheTerminalEditLines() {
    linesByTerminal_ = true;
    inputTerminal_ = true;
  }
  std::size_t keysRead() const { return keysRead_; }
  // Overwrites the keys taken in one piece as they are taken, as a read into the same buffer
  // would: whoever kept a view of them sees the damage.
  void spoilTakenKeys() { spoilTaken_ = true; }

 private:
  std::string input_;
  bool inputTerminal_;
  bool outputTerminal_;
  std::size_t pos_ = 0;
  std::size_t keysRead_ = 0;
  bool oneByOne_ = false;
  bool spoilTaken_ = false;
  bool linesByTerminal_ = false;
  std::string output_;
  console::OutputBuffer stream_{output_};
};

}  // namespace testing_support
