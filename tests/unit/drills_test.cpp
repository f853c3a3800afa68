// Whole sessions of each drill with the clock fixed, compared byte for byte. The questions
// follow from the clock reading: a fresh random source seeded at that time of day.

#include "trainer/drills.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "console/values/clock.h"
#include "console/values/number_scan.h"
#include "console/values/random.h"
#include "support/session.h"
#include "trainer/tables.h"

namespace {

using testing_support::runSession;

console::TimeOfDay fixedTime{12, 0, 0, 0};
console::TimeOfDay fixedClock() {
  return fixedTime;
}

// One step of a dialogue: what the program writes up to the cursor, and the line typed there.
struct Step {
  std::string shown;
  std::string typed;
};

const std::string kMenuPrompt = "What would you like to do today Master ? ";
const std::string kContinue = "any key to continue ? ";

class Drills : public ::testing::Test {
 protected:
  void TearDown() override { console::setClock(nullptr); }

  // Plays `steps` after choosing `entry` at the menu at the given time, then leaves with «w».
  void play(console::TimeOfDay time, const std::string& entry, const std::vector<Step>& steps,
            const std::string& summary) {
    fixedTime = time;
    console::setClock(fixedClock);
    std::string input = entry + "\r\n";
    std::string expected = kMenuPrompt + entry + "\r\n";
    for (const Step& step : steps) {
      input += step.typed + "\r\n";
      expected += step.shown + step.typed + "\r\n";
    }
    input += "\r\nw\r\n";
    expected += summary + kContinue + "\r\n" + kMenuPrompt + "w\r\n";
    const auto result = runSession(input);
    EXPECT_EQ(result.status, 0);
    // Drop the menu rows: the dialogue starts at the menu's prompt each time.
    std::string dialogue;
    for (std::size_t at = 0, prompt;
         (prompt = result.output.find(kMenuPrompt, at)) != std::string::npos;) {
      const std::size_t next = result.output.find(kMenuPrompt, prompt + 1);
      const std::size_t menu = result.output.find("    Resistor colour code trainer", prompt);
      dialogue += result.output.substr(prompt, std::min(next, menu) - prompt);
      at = std::min(next, menu);
      if (at == std::string::npos) break;
    }
    EXPECT_EQ(dialogue, expected);
  }
};

const std::string kColours = "How many colours shall we do ? ";
const std::string kResistors = "         How many resistors shall we do ? ";
const std::string kTolerances =
    "         How many tolerances shall we do \r\n       (I warn you these can get borring...) ? ";
const std::string kRedo = "\r\nRedo from start\r\n";

std::string digitQuestion(const std::string& name) {
  return "\r\nwhat is the value of colour " + name + " ?\r\n\r\n? ";
}
std::string nameQuestion(int digit) {
  return "\r\nwhat is the colour of the value  " + std::to_string(digit) + "  ?\r\n\r\n? ";
}

TEST_F(Drills, ColourAnswersAndRefusals) {
  // 12:00:12.50 asks violet for its digit, violet for its name, violet for its digit.
  play({12, 0, 12, 50}, "c",
       {
           {kColours, "3"},
           {digitQuestion("violet"), "7e0"},
           {"correct \r\n" + nameQuestion(7), "violet,"},
           {kRedo + "? ", "  VIOLET  "},
           {"Correct \r\n" + digitQuestion("violet"), "seven"},
           {kRedo + "? ", "7.5"},
       },
       "sorry, the awnser is  7 \r\nyou got  2 out of  3  right\r\nthats  66.66666 %\r\n");
}

TEST_F(Drills, ColourAnswersAtNoon) {
  // Noon asks green (name), black, black, red (digits), orange (name), brown (digit).
  play({12, 0, 0, 0}, "C",
       {
           {kColours, "6"},
           {nameQuestion(5), "grey"},
           {"sorry, the awnser is green\r\n" + digitQuestion("black"), ""},
           {"correct \r\n" + digitQuestion("black"), "-"},
           {"correct \r\n" + digitQuestion("red"), "2"},
           {"correct \r\n" + nameQuestion(3), "\"Orange\""},
           {"Correct \r\n" + digitQuestion("brown"), "1.0"},
       },
       "correct \r\nyou got  5 out of  6  right\r\nthats  83.33334 %\r\n");
}

std::string bandsShown(const std::string& a, const std::string& b, const std::string& c) {
  return "\r\nwhat is the value of: \r\n" + a + "\r\n " + b + "\r\n  " + c +
         "\r\n\r\nAwnser (without commas)? ";
}
std::string valueShown(const std::string& grouped) {
  return "\r\nwhat are the colours of the value: " + grouped + " ?\r\nfirst colour ? ";
}

TEST_F(Drills, ResistorBandsAndShortForms) {
  // 12:00:08.22 asks the value of 47 x 10^3, the bands of 560000, the bands of 1800000.
  play({12, 0, 8, 22}, "r",
       {
           {kResistors, "3"},
           {bandsShown("yellow", "violet", "orange"), "47,000"},
           {kRedo + "Awnser (without commas)? ", "4.7e4"},
           {"correct \r\n" + valueShown(" 560,000"), "GREEN"},
           {"second colour ? ", "blu"},
           {"third colour ? ", "yel"},
           {"Correct \r\n" + valueShown(" 1,800,000"), "brn"},
           {"second colour ? ", "grey"},
           {"third colour ? ", "grn"},
       },
       "\r\nsorry, the awnser is \r\nfirst colour brown\r\nsecond colour gray\r\n"
       "third colour green\r\nyou got  2 out of  3  right\r\nthats  66.66666 %\r\n");
}

TEST_F(Drills, ResistorValuesAtNoon) {
  play({12, 0, 0, 0}, "2",
       {
           {kResistors, "8"},
           {bandsShown("orange", "orange", "green"), "3300000 ohm"},
           {"correct \r\n" + bandsShown("red", "red", "brown"), "22k"},
           {"sorry, the awnser is  220\r\n" + bandsShown("brown", "green", "brown"), "1e400"},
           {"sorry, the awnser is  150\r\n" + bandsShown("gray", "red", "red"), "2.5%"},
           {"sorry, the awnser is  8,200\r\n" + valueShown(" 820,000,000"), "gray"},
           {"second colour ? ", "Red"},
           {"third colour ? ", "VIOLET"},
           {"Correct \r\n" + valueShown(" 680"), "blue"},
           {"second colour ? ", "GREY"},
           {"third colour ? ", "brown"},
           {"Correct \r\n" + bandsShown("yellow", "violet", "gray"), "47 000 000 00"},
           {"correct \r\n" + bandsShown("orange", "white", "red"), "3900"},
       },
       "correct \r\nyou got  5 out of  8  right\r\nthats  62.5 %\r\n");
}

std::string toleranceOfBand(const std::string& band) {
  return "what is the tolerance of a resistor with a " + band +
         " coloured 4th ring\r\nExample: 10% ? ";
}
std::string bandOfTolerance(const std::string& tolerance) {
  return "what is the 4th ring colour of a resistor with a " + tolerance + " tolerance\r\n? ";
}

TEST_F(Drills, ToleranceAnswers) {
  // Noon asks 10% (band), none, none, none (tolerance), 10% (band), none, 5%, 5%, 20% (band).
  play({12, 0, 0, 0}, "t",
       {
           {kTolerances, "9"},
           {bandOfTolerance("10%"), "Silver"},
           {"correct\r\n\r\n" + toleranceOfBand("none"), "  20%  "},
           {"correct\r\n\r\n" + toleranceOfBand("none"), "20"},
           {"sorry the answer is 20%\r\n\r\n" + toleranceOfBand("none"), "20 %"},
           {"sorry the answer is 20%\r\n\r\n" + bandOfTolerance("10%"), "gold"},
           {"sorry the answer is silver\r\n\r\n" + toleranceOfBand("none"), "20%"},
           {"correct\r\n\r\n" + bandOfTolerance("5%"), "GOLD"},
           {"correct\r\n\r\n" + bandOfTolerance("5%"), "Gold"},
           {"correct\r\n\r\n" + bandOfTolerance("20%"), "NONE"},
       },
       "correct\r\n\r\nyou got  6 out of  9  right\r\nthats  66.66666 %\r\n");
}

TEST_F(Drills, CountsThatAskNothingAndCountsThatAreRefused) {
  for (const char* count : {"0", "", "e", "-", "."}) {
    play({12, 0, 0, 0}, "c", {{kColours, count}}, "you got  0 out of  0  right\r\n");
  }
  play({12, 0, 0, 0}, "c",
       {{kColours, "3 questions"},
        {kRedo + kColours, "3,4"},
        {kRedo + kColours, "-1"},
        {kRedo + kColours, "2.5"},
        {kRedo + kColours, "16777218"},
        {kRedo + kColours, "1e39"},
        {"\r\nOverflow\r\nRedo from start\r\n" + kColours, "5%%"},
        {kRedo + kColours, "5.5%"},
        {"\r\nType mismatch\r\nRedo from start\r\n" + kColours, "0"}},
       "you got  0 out of  0  right\r\n");
}

// The largest count that counts down exactly, 2^24, is asked; as a Single 16777217 is 2^24 too
// (16777218 is refused above). The input ends after the first question.
TEST_F(Drills, TheLargestCountIsAsked) {
  fixedTime = {12, 0, 0, 0};
  console::setClock(fixedClock);
  for (const std::string count : {"16777216", "16777217"}) {
    const auto result = runSession("c\r\n" + count + "\r\n");
    EXPECT_NE(result.output.find(kColours + count + "\r\n" + nameQuestion(5)), std::string::npos)
        << count << ": " << result.output.substr(result.output.find(kColours));
  }
}

TEST_F(Drills, CountsInOtherFormsAskThreeQuestions) {
  for (const char* count : {"3", "3.0", "3e0", "&H3", "3 ", " 3!"}) {
    play({12, 0, 0, 0}, "c",
         {{kColours, count},
          {nameQuestion(5), "green"},
          {"Correct \r\n" + digitQuestion("black"), "0"},
          {"correct \r\n" + digitQuestion("black"), "9"}},
         "sorry, the awnser is  0 \r\nyou got  2 out of  3  right\r\nthats  66.66666 %\r\n");
  }
}

TEST_F(Drills, PercentagesOfElevenAndOfAll) {
  // Noon: green(name) black black red(digits) orange(name) brown(digit) white gray black blue
  // brown(names).
  const std::vector<std::string> right = {"green", "0",    "0",     "2",    "orange", "1",
                                          "white", "gray", "black", "blue", "brown"};
  const std::vector<std::string> shown = {
      nameQuestion(5), digitQuestion("black"), digitQuestion("black"), digitQuestion("red"),
      nameQuestion(3), digitQuestion("brown"), nameQuestion(9),        nameQuestion(8),
      nameQuestion(0), nameQuestion(6),        nameQuestion(1)};
  const std::vector<std::string> wrongVerdict = {"green", " 0 ",  " 0 ",   " 2 ",  "orange", " 1 ",
                                                 "white", "gray", "black", "blue", "brown"};
  for (int correct : {5, 6, 11}) {
    std::vector<Step> steps{{kColours, "11"}};
    std::string verdict;
    for (int i = 0; i < 11; ++i) {
      const bool ok = i < correct;
      const bool digit =
          shown[static_cast<std::size_t>(i)].find("value of colour") != std::string::npos;
      steps.push_back({verdict + shown[static_cast<std::size_t>(i)],
                       ok ? right[static_cast<std::size_t>(i)] : "wrong"});
      if (digit && !ok) steps.back().typed = "99";
      verdict = ok ? (digit ? "correct \r\n" : "Correct \r\n")
                   : "sorry, the awnser is " + wrongVerdict[static_cast<std::size_t>(i)] + "\r\n";
    }
    const std::string percent = correct == 5 ? "45.45454" : correct == 6 ? "54.54546" : "100";
    play({12, 0, 0, 0}, "c", steps,
         verdict + "you got  " + std::to_string(correct) + " out of  11  right\r\nthats  " +
             percent + " %\r\n");
  }
}

TEST(ValueTexts, PlainAndGroupedForEveryMultiplier) {
  const char* plain47[] = {" 470",      " 4700",      " 47000",      " 470000",     " 4700000",
                           " 47000000", " 470000000", " 4700000000", " 47000000000"};
  const char* grouped47[] = {" 470",         " 4,700",         " 47,000",
                             " 470,000",     " 4,700,000",     " 47,000,000",
                             " 470,000,000", " 4,700,000,000", " 47,000,000,000"};
  for (int m = 1; m <= 9; ++m) {
    EXPECT_EQ(trainer::plainValueText(47, m), plain47[m - 1]) << m;
    EXPECT_EQ(trainer::groupedValueText(47, m), grouped47[m - 1]) << m;
  }
  EXPECT_EQ(trainer::groupedValueText(10, 1), " 100");
  EXPECT_EQ(trainer::groupedValueText(82, 1), " 820");
  EXPECT_EQ(trainer::groupedValueText(10, 2), " 1,000");
  EXPECT_EQ(trainer::groupedValueText(82, 5), " 8,200,000");
  EXPECT_EQ(trainer::groupedValueText(22, 8), " 2,200,000,000");
  EXPECT_EQ(trainer::plainValueText(82, 9), " 82000000000");
}

// Every value the drill can ask for, every row of the table with every multiplier: the value
// is right, one more or one less is wrong (beyond 2^24 a float could not tell them apart), and
// the plain text the drill builds is its digits and scans to it.
TEST(ValueTexts, EveryValueAnswerOfTheTable) {
  for (const trainer::ValueEntry& row : trainer::kValueTable) {
    std::int64_t value = static_cast<std::int64_t>(row.base);
    for (int m = 1; m <= 9; ++m) {
      value *= 10;
      SCOPED_TRACE(testing::Message() << row.base << " with " << m << " zeros");
      const std::string digits = std::to_string(value);
      const std::string plain = trainer::plainValueText(row.base, m);
      EXPECT_EQ(plain, " " + digits);
      const console::LeadingNumber scanned = console::scanLeadingNumber(plain);
      EXPECT_EQ(scanned.failure, console::ScanFailure::None);
      EXPECT_EQ(scanned.value, static_cast<double>(value));
      EXPECT_TRUE(trainer::isValueAnswer(digits, row.base, m));
      EXPECT_TRUE(trainer::isValueAnswer(plain, row.base, m));
      EXPECT_FALSE(trainer::isValueAnswer(std::to_string(value + 1), row.base, m));
      EXPECT_FALSE(trainer::isValueAnswer(std::to_string(value - 1), row.base, m));
    }
  }
}

TEST(ValueTexts, ShortFormsOfColourNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"blu", "blue"},  {"YEL", "yellow"}, {"Grey", "gray"},   {"brn", "brown"},
      {"wht", "white"}, {"blk", "black"},  {"Gry", "gry"},     {"bl", "bl"},
      {"org", "org"},   {"grn", "grn"},    {"GREEN", "green"}, {" blu", " blu"},
  };
  for (auto [typed, normalised] : cases) {
    EXPECT_EQ(trainer::loweredColourName(typed), normalised) << typed;
  }
}

// Every byte: only A to Z change, each to its lower-case letter; the three forms agree.
TEST(ValueTexts, LoweringChangesOnlyAToZ) {
  std::string all;
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    all.push_back(static_cast<char>(b));
    expected.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
  }
  EXPECT_EQ(trainer::lowered(all), expected);
  std::string inPlace = all;
  trainer::lowerInPlace(inPlace);
  EXPECT_EQ(inPlace, expected);
  EXPECT_TRUE(trainer::isLoweredAs(all, expected));
  EXPECT_FALSE(trainer::isLoweredAs(all, all));
}

TEST(ValueTexts, TypedTextAgainstALowerCaseName) {
  // Only A-Z fold; "@" and "[" sit next to them, "`" and "{" next to a-z.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"black", "black", true},   {"BlAcK", "black", true}, {"blac", "black", false},
      {"blacks", "black", false}, {"", "black", false},     {"", "", true},
      {"@", "`", false},          {"[", "{", false},        {"black ", "black", false},
  };
  for (auto [typed, name, same] : cases) {
    EXPECT_EQ(trainer::isLoweredAs(typed, name), same) << typed;
    EXPECT_EQ(trainer::isLoweredAs(typed, name), trainer::lowered(typed) == name) << typed;
  }
}

}  // namespace
