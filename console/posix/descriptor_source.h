#pragma once
// An input buffer's bytes read from a file descriptor.

#include <cstddef>

#include "console/io/input_buffer.h"

namespace console {

// A descriptor the parent left non-blocking is waited on when empty, not taken as ended.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  std::size_t read(char* into, std::size_t size) override;
  bool ready() override;

 private:
  int fd_;
};

}  // namespace console
