// Every control sequence the program writes, on every family's TERM, at start, while it draws
// and on its ways out, is one of the list in console/terminal/sequences.h.

#include "console/terminal/sequences.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace pty_test {
namespace {

// The sequence at `at` in the notation of the list; `at` is moved past it. Text (printable
// ASCII and whole UTF-8 characters) gives an empty name.
std::string nextSequence(std::string_view out, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(out[i]); };
  const unsigned char b = byte(at++);
  if (b >= 0x20 && b < 0x7F) return "";
  if (b >= 0xC2 && b <= 0xF4) {
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    std::size_t i = 1;
    for (; i < length && at < out.size() && (byte(at) & 0xC0) == 0x80; ++i) ++at;
    if (i == length) return "";
    return "broken UTF-8";
  }
  switch (b) {
    case 0x07:
      return "BEL";
    case 0x08:
      return "BS";
    case 0x0A:
      return "LF";
    case 0x0D:
      return "CR";
    case 0x1B:
      break;
    default:
      return "byte " + std::to_string(b);
  }
  if (at >= out.size()) return "ESC at the end";
  const char kind = out[at++];
  if (kind == '[') {
    std::string params, name = "CSI";
    while (at < out.size() && byte(at) >= 0x30 && byte(at) <= 0x3F) params += out[at++];
    if (!params.empty()) name += " " + params;
    while (at < out.size() && byte(at) >= 0x20 && byte(at) <= 0x2F) {
      name += out[at] == ' ' ? std::string(" SP") : " " + std::string(1, out[at]);
      ++at;
    }
    if (at >= out.size()) return name + " cut short";
    return name + " " + out[at++];
  }
  if (kind == ']' || kind == 'P') {
    std::string name = kind == ']' ? "OSC " : "DCS ";
    for (; at < out.size(); ++at) {
      if (out[at] == '\a') {
        ++at;
        return name + " BEL";
      }
      if (out[at] == '\x1b' && at + 1 < out.size() && out[at + 1] == '\\') {
        at += 2;
        return name + " ST";
      }
      name += out[at] == ' ' ? std::string(" SP ") : std::string(1, out[at]);
    }
    return name + " cut short";
  }
  return std::string("ESC ") + kind;
}

// A form of the list as a pattern: `n` a number and `*` any text, in every word but the last.
std::regex patternOf(std::string_view form) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < form.size();) {
    const std::size_t end = std::min(form.find(' ', at), form.size());
    words.emplace_back(form.substr(at, end - at));
    at = end + 1;
  }
  std::string pattern;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (w > 0) pattern += ' ';
    for (char c : words[w]) {
      if (w + 1 < words.size() && c == 'n') {
        pattern += "[0-9]+";
      } else if (w + 1 < words.size() && c == '*') {
        pattern += ".*";
      } else if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
        pattern += std::string("\\") + c;
      } else {
        pattern += c;
      }
    }
  }
  return std::regex(pattern);
}

// The names of the sequences in `out` that match no form of the list.
std::set<std::string> unlisted(std::string_view out) {
  std::vector<std::regex> forms;
  for (const auto& sequence : console::kSentSequences) forms.push_back(patternOf(sequence.form));
  std::set<std::string> found;
  for (std::size_t at = 0; at < out.size();) {
    const std::string name = nextSequence(out, at);
    if (name.empty()) continue;
    bool listed = false;
    for (const std::regex& form : forms) listed = listed || std::regex_match(name, form);
    if (!listed) found.insert(name);
  }
  return found;
}

TEST(SentSequences, TheListReadsWhatItNames) {
  EXPECT_TRUE(unlisted("\x1b[12;40H\x1b[3 q\x1b[?25h\r\n\a\x1b]12;rgb:1/2/3\a\x1bP$q q\x1b\\"
                       "plain \xe2\x94\x80 text")
                  .empty());
  // A form's number is a number, its last word is literal, and an unknown sequence is found.
  EXPECT_EQ(
      unlisted("\x1b[1:4H\x1b[5n\x1b[?7l\x1b(B\x01\xff"),
      (std::set<std::string>{"CSI 1:4 H", "CSI 5 n", "CSI ?7 l", "ESC (", "byte 1", "byte 255"}));
}

struct Family {
  const char* term;
  std::vector<std::pair<std::string, std::string>> environment;
  std::string cursorColourAnswer;
  bool backgroundColourErase = true;
  int rows = 25;
};

// A run that reaches every kind of drawing: the menu, a refused line, a drill with a wrong and
// a right answer and its summary, insert mode, the key labels, a smaller terminal and back;
// then the way out `end`: the menu's (w), *Break* and its last key (b), SIGTERM (t) or a
// hang-up (h). The clock stands still, so that the questions are known.
std::string playedOutput(const Family& family, const std::string& lang, char end) {
  SessionOptions options;
  options.term = family.term;
  options.environment = family.environment;
  options.cursorColourAnswer = family.cursorColourAnswer;
  options.backgroundColourErase = family.backgroundColourErase;
  options.lang = lang;
  options.rows = family.rows;
  options.frozenClock = "2026-12-23 12:00:00";
  Session session(options);
  // Keys once the screen shows `text` and the cursor rests, so that none is typed ahead.
  const auto at = [&](const std::string& text, const std::string& keys) {
    EXPECT_TRUE(session.waitUntil([&] {
      return session.dump().find(text) != std::string::npos && session.cursor().visible;
    })) << "waiting for "
        << text << " in\n"
        << session.dump();
    session.send(keys);
  };
  const std::string menu = "What would you like to do today Master ?";
  at(menu, ",\r");
  at("Redo from start", "c\r");
  at("How many colours shall we do ?", "2\r");
  at("what is the colour of the value  5  ?", "\x1b[2~gReEN\x7f\x7f\x7f\x7f\x7f");
  session.send("GRAY\r");  // wrong, typed in insert mode with four characters rubbed out
  at("what is the value of colour black ?", "0\r");
  at("any key to continue ?", "\r");
  at(menu, "\x14");  // the key labels
  EXPECT_TRUE(session.waitUntil([&] { return session.row(25).starts_with("1 "); }));
  session.resize(24, 80);
  session.drainUntilQuiet(200);
  session.resize(family.rows, 80);
  session.drainUntilQuiet(200);
  std::optional<int> status;
  if (end == 'w') {
    session.send("w\r");
  } else if (end == 'b') {
    at(menu, "\x03");
    EXPECT_TRUE(session.waitUntil([&] {
      return session.dump().find("Hit any key to return to system") != std::string::npos;
    })) << session.dump();
    // A key typed during the pause before the wait is dropped: type until one is taken.
    for (int tries = 0; tries < 80 && !status; ++tries) {
      session.send("x");
      status = session.nextStatus(250);
    }
  } else if (end == 't') {
    ::kill(session.pid(), SIGTERM);
  } else {
    session.closeTerminal();
  }
  if (!status) status = session.nextStatus();
  EXPECT_TRUE(status.has_value());
  return session.output();
}

TEST(SentSequences, EveryFamilyGetsOnlyListedSequences) {
  const Family families[] = {
      {"xterm-256color", {}, "", true},
      {"rxvt-unicode-256color", {{"COLORFGBG", "0;default;15"}}, "", true},
      {"mlterm", {}, "\x1b]10;rgb:0000/0000/0000\x1b\\", true},
      {"xterm", {{"MLTERM", "3.9.3"}}, "\x1b]10;rgb:0000/0000/0000\x1b\\", true},
      {"st-256color", {}, "", true},
      {"tmux-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}}, "", true},
      {"screen", {{"TMUX", "/tmp/tmux-0/default,1,0"}}, "", true},
      {"screen", {{"STY", "1.pts-0.host"}}, "", false},
      {"linux", {}, "", true},
      {"vt100", {}, "", false},
      {"vt220", {}, "", true},
      {"sun", {}, "", true},
      {"xterm-256color", {}, "", true, 30},  // taller than the screen
  };
  for (const Family& family : families) {
    for (char end : {'w', 'b', 't', 'h'}) {
      SCOPED_TRACE(std::string(family.term) + " ending by " + end);
      const std::string out = playedOutput(family, "C.UTF-8", end);
      EXPECT_EQ(unlisted(out), std::set<std::string>{});
    }
  }
  SCOPED_TRACE("xterm without UTF-8");
  EXPECT_EQ(unlisted(playedOutput(families[0], "C", 'w')), std::set<std::string>{});
}

}  // namespace
}  // namespace pty_test
