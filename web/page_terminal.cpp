#include "web/page_terminal.h"

#include <emscripten.h>

// The page's side is the object `rt` handed to the module factory (see page/page.js).
// clang-format off
EM_JS(void, rt_write, (const char* data, int length, double clears, double scrolls), {
  Module.rt.write(HEAPU8.slice(data, data + length), clears, scrolls);
});
EM_JS(int, rt_read, (char* into, int capacity), {
  const bytes = Module.rt.take(capacity);
  HEAPU8.set(bytes, into);
  return bytes.length;
});
EM_ASYNC_JS(int, rt_wait, (int milliseconds, int forInput), {
  return await Module.rt.wait(milliseconds, forInput !== 0);
});
EM_JS(void, rt_discard, (), {
  Module.rt.discard();
});
EM_JS(void, rt_restore, (const char* data, int length), {
  Module.rt.restore(HEAPU8.slice(data, data + length));
});
EM_JS(void, rt_end, (int status), {
  Module.rt.end(status);
});
// clang-format on

namespace web {

namespace {

// What rt.wait resolves to.
constexpr int kInput = 0;
constexpr int kTimeout = 2;

}  // namespace

console::TerminalFacts PageTerminal::facts() const {
  console::TerminalFacts facts;
  facts.term = console::kPageTerminal;
  facts.codeset = "UTF-8";
  return facts;
}

PageTerminal::Wake PageTerminal::wait(int milliseconds) {
  const int woken = rt_wait(milliseconds, 1);
  if (woken == kInput) return Wake::Input;
  if (woken == kTimeout) return Wake::Timeout;
  return Wake::Signal;
}

void PageTerminal::sleep(int milliseconds) {
  rt_wait(milliseconds, 0);
}

bool PageTerminal::read(std::string& into) {
  char buffer[4096];
  const int n = rt_read(buffer, static_cast<int>(sizeof buffer));
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void PageTerminal::discardInput() {
  rt_discard();
}

void PageTerminal::write(std::string_view bytes) {
  if (!bytes.empty()) rt_write(bytes.data(), static_cast<int>(bytes.size()), clears_, scrolls_);
}

void PageTerminal::drawing(const console::Screen& screen) {
  clears_ = static_cast<double>(screen.clears());
  scrolls_ = static_cast<double>(screen.scrolls());
}

void PageTerminal::setRestoreBytes(std::string_view bytes) {
  rt_restore(bytes.data(), static_cast<int>(bytes.size()));
}

void PageTerminal::giveBack(std::string_view finalBytes) {
  if (givenBack_) return;
  givenBack_ = true;
  write(finalBytes);
}

void tellEnd(int status) {
  rt_end(status);
}

}  // namespace web
