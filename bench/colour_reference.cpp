// The floor of a piped colour question: a plain loop that writes, for each question, the bytes
// the program writes for it, through buffers of its own and one system call per 64 KiB. It
// reads the selection and count lines first, seeds the random source as the drill does, then
// reads one answer line a question. The answer is compared as text, which is all the
// benchmark's answers need.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/values/random.h"
#include "trainer/tables.h"

namespace {

char g_in[1 << 16];
std::size_t g_inPos = 0, g_inEnd = 0;
char g_out[1 << 16];
std::size_t g_outUsed = 0;

void flush() {
  for (std::size_t done = 0; done < g_outUsed;) {
    const ssize_t n = ::write(STDOUT_FILENO, g_out + done, g_outUsed - done);
    if (n <= 0) std::exit(1);
    done += static_cast<std::size_t>(n);
  }
  g_outUsed = 0;
}

void put(std::string_view text) {
  if (text.size() > sizeof g_out - g_outUsed) flush();
  std::memcpy(g_out + g_outUsed, text.data(), text.size());
  g_outUsed += text.size();
}

// -1 at the end of the input.
int next() {
  if (g_inPos == g_inEnd) {
    flush();
    const ssize_t n = ::read(STDIN_FILENO, g_in, sizeof g_in);
    if (n <= 0) return -1;
    g_inPos = 0;
    g_inEnd = static_cast<std::size_t>(n);
  }
  return static_cast<unsigned char>(g_in[g_inPos++]);
}

// The bytes up to a carriage return; a line feed is no key.
std::size_t readLine(char* line, std::size_t room) {
  std::size_t length = 0;
  for (int c = next(); c != '\r' && c != -1; c = next()) {
    if (c != '\n' && length < room) line[length++] = static_cast<char>(c);
  }
  return length;
}

}  // namespace

int main() {
  char line[256];
  readLine(line, sizeof line);  // the menu selection
  const std::size_t countLength = readLine(line, sizeof line - 1);
  line[countLength] = '\0';
  const long count = std::strtol(line, nullptr, 10);
  console::RandomSource random;
  random.seedFromClock();
  for (long q = 0; q < count; ++q) {
    const trainer::ColourEntry& colour = trainer::colourRow(console::pick(random, 10) + 1);
    const char digit[] = {' ', static_cast<char>('0' + static_cast<int>(colour.digit)), ' '};
    const std::string_view digitText(digit, sizeof digit);
    const bool askValue = console::pick(random, 2) == 0;
    put("\r\n");
    if (askValue) {
      put("what is the value of colour ");
      put(colour.name);
    } else {
      put("what is the colour of the value ");
      put(digitText);
    }
    put(" ?\r\n\r\n? ");
    const std::size_t length = readLine(line, sizeof line);
    const std::string_view typed(line, length);
    put(typed);
    put("\r\n");
    if (askValue ? typed == digitText.substr(1, 1) : typed == colour.name) {
      put(askValue ? "correct \r\n" : "Correct \r\n");
    } else {
      put("sorry, the awnser is ");
      put(askValue ? digitText : colour.name);
      put("\r\n");
    }
  }
  flush();
  return 0;
}
