// The number scanner and the text field parser on arbitrary lines. The input is scanned where
// libFuzzer put it, so AddressSanitizer sees any read past its end.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/values/number_scan.h"
#include "console/values/text_field.h"
#include "fuzz_check.h"

namespace {

void checkScan(std::string_view text, std::size_t start) {
  const console::NumberScan scan = console::scanNumberField(text, start);
  FUZZ_CHECK(scan.end >= start && scan.end <= text.size());
  switch (scan.failure) {
    case console::ScanFailure::None:
      FUZZ_CHECK(std::isfinite(scan.value));
      break;
    case console::ScanFailure::Overflow:
      FUZZ_CHECK(scan.value == 0);
      break;
    case console::ScanFailure::TypeMismatch:
      break;
  }
  FUZZ_CHECK(!(scan.value == 0 && std::signbit(scan.value)));
  // The range facts belong to plain integers only, and each one implies the wider one.
  FUZZ_CHECK(scan.plainInteger || (!scan.fitsInt16 && !scan.fitsInt32));
  FUZZ_CHECK(!scan.fitsInt16 || scan.fitsInt32);
  if (scan.fitsInt16) FUZZ_CHECK(scan.value >= -32768 && scan.value <= 32767);
  if (scan.fitsInt32) FUZZ_CHECK(scan.value >= -2147483648.0 && scan.value <= 2147483647.0);
  if (scan.plainInteger && scan.failure == console::ScanFailure::None) {
    FUZZ_CHECK(scan.value == std::floor(scan.value));
  }
}

// A blank behind a text that is not all blanks changes nothing of the scan (where there are
// only blanks, the end stands after them); it also takes a line of digits alone off the
// scanner's short way, so that the two ways are compared.
void checkBlankBehind(std::string_view text) {
  if (text.find_first_not_of(" \t\n") == std::string_view::npos) return;
  const console::NumberScan scan = console::scanNumberField(text, 0);
  const console::NumberScan blank = console::scanNumberField(std::string(text) + " ", 0);
  FUZZ_CHECK(std::memcmp(&scan.value, &blank.value, sizeof scan.value) == 0);
  FUZZ_CHECK(scan.end == blank.end && scan.failure == blank.failure);
  FUZZ_CHECK(scan.plainInteger == blank.plainInteger && scan.fitsInt16 == blank.fitsInt16 &&
             scan.fitsInt32 == blank.fitsInt32);
}

void checkLeadingNumber(std::string_view text) {
  const console::NumberScan scan = console::scanNumberField(text, 0);
  const console::LeadingNumber number = console::scanLeadingNumber(text);
  FUZZ_CHECK(number.failure == scan.failure);
  FUZZ_CHECK(number.value == (scan.failure == console::ScanFailure::None ? scan.value : 0));
}

void checkTextField(std::string_view line) {
  const std::optional<std::string_view> field = console::parseTextField(line);
  if (!field) return;
  // The field is a piece of the line itself.
  FUZZ_CHECK(field->data() >= line.data());
  FUZZ_CHECK(field->data() + field->size() <= line.data() + line.size());
  // Without a quote, a comma always makes a second field.
  if (line.find('"') == std::string_view::npos) {
    FUZZ_CHECK(field->find(',') == std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkScan(text, 0);
  // Start positions inside the text too; the first byte picks one, so every one is reached.
  if (size > 0) checkScan(text, data[0] % (size + 1));
  checkScan(text, size);
  checkBlankBehind(text);
  checkLeadingNumber(text);
  checkTextField(text);
  return 0;
}
