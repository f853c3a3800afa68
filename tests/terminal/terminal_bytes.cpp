// Prints how many bytes typical steps send to an 80x25 xterm-256color terminal: the program
// itself in a pseudo-terminal for the menu, a typed character and a refused line, and the
// renderer alone for one scroll of the text window.

#include <cstdio>
#include <string>

#include "console/screen/screen.h"
#include "console/terminal/renderer.h"
#include "pty_session.h"

namespace {

const char* const kPrompt = "What would you like to do today Master ?";

// The bytes the program sends in answer to `keys`, once the screen shows `done`.
template <typename Done>
std::size_t answerTo(pty_test::Session& session, const char* keys, Done done) {
  session.drain(100);
  const std::size_t before = session.bytesReceived();
  session.send(keys);
  if (!session.waitUntil(done)) std::fprintf(stderr, "no answer to %s\n", keys);
  session.drain(100);  // anything that would follow late counts too
  return session.bytesReceived() - before;
}

std::size_t oneScroll(bool first) {
  console::Renderer renderer(console::TerminalTraits{true, console::CursorStyleForm::Decscusr});
  console::Screen screen;
  screen.clear();
  for (int r = 1; r < 24; ++r) {
    screen.writeText("row " + std::to_string(r));
    screen.endLine();
  }
  screen.putText("a prompt ? ");
  screen.setCursorShape(console::CursorShape::Underline);
  std::string out;
  renderer.render(screen, {25, 80}, out);
  if (!first) {
    screen.endLine();
    screen.putText("a prompt ? ");
    renderer.render(screen, {25, 80}, out);
  }
  out.clear();
  screen.endLine();
  renderer.render(screen, {25, 80}, out);
  return out.size();
}

}  // namespace

int main() {
  pty_test::Session session;
  if (!session.waitForRow(24, kPrompt)) {
    std::fprintf(stderr, "the menu did not show\n");
    return 1;
  }
  auto atPrompt = [&](const std::string& line, int column) {
    return [&session, line, column] {
      return session.row(24) == line && session.cursorColumn() == column &&
             session.cursor().visible;
    };
  };
  const std::size_t menu = answerTo(session, "\r", [&] {
    return session.row(2).starts_with("------------ Vorelkin") && atPrompt(kPrompt, 42)();
  });
  const std::size_t typed = answerTo(session, "x", atPrompt(std::string(kPrompt) + " x", 43));
  session.send(",");
  const std::size_t refused = answerTo(session, "\r", [&] {
    return session.row(23) == "Redo from start" && atPrompt(kPrompt, 42)();
  });
  std::printf("menu drawn after a clear:       %zu bytes\n", menu);
  std::printf("one typed character at the end: %zu bytes\n", typed);
  std::printf("one scroll of the text window:  %zu bytes (the first, which sets the region: %zu)\n",
              oneScroll(false), oneScroll(true));
  std::printf("one refused menu line:          %zu bytes\n", refused);
  session.send("w\r");
  session.nextStatus();
  return 0;
}
