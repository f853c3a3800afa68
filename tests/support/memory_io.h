#pragma once
// A ConsoleIo over strings: a whole session in memory, as if both standard input and
// standard output were redirected.

#include <string>
#include <string_view>

#include "console/platform/console_io.h"

namespace testing_support {

class MemoryIo final : public console::ConsoleIo {
 public:
  explicit MemoryIo(std::string input) : input_(std::move(input)) {}

  bool outputIsTerminal() const override { return false; }
  bool inputIsTerminal() const override { return false; }
  std::optional<console::Key> readKey(const console::Screen&) override {
    if (pos_ >= input_.size()) return std::nullopt;
    ++keysRead_;
    return console::Key::character(static_cast<std::uint8_t>(input_[pos_++]));
  }
  bool keyWaiting() override { return pos_ < input_.size(); }
  void discardTypeAhead() override { pos_ = input_.size(); }
  void writeStream(std::string_view bytes) override { output_.append(bytes); }
  void bell() override { output_.push_back('\a'); }
  void pause(const console::Screen&, int) override {}
  void finish(const console::Screen&) override {}

  const std::string& output() const { return output_; }
  std::size_t keysRead() const { return keysRead_; }

 private:
  std::string input_;
  std::size_t pos_ = 0;
  std::size_t keysRead_ = 0;
  std::string output_;
};

}  // namespace testing_support
