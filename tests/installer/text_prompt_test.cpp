#include "installer/text_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flow_machine.h"
#include "installer/run_ends.h"

namespace {

using flowtest::ScreenText;
using flowtest::Type;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

const char* const kThreeLines[] = {"During installation, files will be copied",
                                   "from a source drive to a destination drive.",
                                   "Which drive should be used as the source drive?", nullptr};

// A validator that answers from a script and records what it saw.
struct ValidatorScript {
  static inline std::vector<int16_t> answers;
  static inline std::vector<std::string> seen;
  static int16_t Check(char* text) {
    seen.emplace_back(text);
    const int16_t answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  ValidatorScript(std::vector<int16_t> script) {
    answers = std::move(script);
    seen.clear();
  }
};

struct PromptMachine : InstallerMachine {
  PromptMachine() {
    Boot();
    SetUpScreen();
  }
};

TEST(TextPrompt, ThreeLinesAndATwoCharacterFieldAreLaidOutCellForCell) {
  PromptMachine m;
  char buffer[3] = "A:";
  std::string screen;
  m.WhenWaiting([&] {
    screen = ScreenText(m, 6, 17);
    // Row 6 of the dialog holds the field's box at column 35; the label ends at column 33.
    EXPECT_EQ(ScreenText(m, 12, 3 + 35, 3 + 35), "╔");
    EXPECT_EQ(ScreenText(m, 13, 3 + 19, 3 + 35), " Source Drive:  ║");
    m.Press({kKeyEnter});
  });
  EXPECT_EQ(TextPrompt("Source Drive", kThreeLines, 2, "Source Drive: ", buffer, nullptr), buffer);
  EXPECT_EQ(screen,
            "   ╔══════════════════════════════Source Drive═════════════════════════════╗\n"
            "   ║                                                                       ║\n"
            "   ║               During installation, files will be copied               ║\n"
            "   ║              from a source drive to a destination drive.              ║\n"
            "   ║            Which drive should be used as the source drive?            ║\n"
            "   ║                                                                       ║\n"
            "   ║                                  ╔═══╗                                ║\n"
            "   ║                   Source Drive:  ║A: ║                                ║\n"
            "   ║                                  ╚═══╝                                ║\n"
            "   ║                                                                       ║\n"
            "   ║Type your answer and press 'Enter' (◄─┘). Press the 'Esc' key to exit. ║\n"
            "   ╚═══════════════════════════════════════════════════════════════════════╝\n");
  for (int row = 0; row < 24; ++row) EXPECT_EQ(m.Row(row), "") << "the prompt is gone: " << row;
}

TEST(TextPrompt, EnterReturnsTheTypedTextAndEscNoneWithTheTypedTextKept) {
  struct Case {
    std::string keys;
    uint16_t last;
    bool returned;
    const char* buffer;
  } cases[] = {
      {"b", kKeyEnter, true, "b:"},  // the field starts in overwrite mode
      {"", kKeyEnter, true, "A:"},
      {"zz", kKeyEsc, false, "zz"},  // the field was edited in place
      {"", kKeyEsc, false, "A:"},
  };
  for (const Case& c : cases) {
    PromptMachine m;
    char buffer[3] = "A:";
    Type(m, c.keys);
    m.Press({c.last});
    char* answer = TextPrompt("Source Drive", kThreeLines, 2, "Source Drive: ", buffer, nullptr);
    EXPECT_EQ(answer, c.returned ? buffer : nullptr) << c.keys;
    EXPECT_STREQ(buffer, c.buffer) << c.keys;
    EXPECT_EQ(m.machine().keyboard().size(), 0u);
  }
}

TEST(TextPrompt, AValidatorKeepsTheFieldOpenUntilItAcceptsOrCancels) {
  struct Case {
    std::vector<int16_t> answers;
    bool returned;
  } cases[] = {
      {{kValidatorRefuse, kValidatorAccept}, true},
      {{kValidatorRefuse, kValidatorCancel}, false},
      {{7, kValidatorAccept},
       true},  // another value keeps the dialog; Enter enters the field again
  };
  for (const Case& c : cases) {
    PromptMachine m;
    ValidatorScript script(c.answers);
    char buffer[3] = "A:";
    bool stillOpen = false;
    Type(m, "q");
    m.Press({kKeyEnter});
    m.WhenWaiting([&] {
      stillOpen = m.Shows("Source Drive:  ") && m.Shows("Type your answer");
      if (c.answers[0] == 7) m.Press({kKeyEnter});
      Type(m, "c");
      m.Press({kKeyEnter});
    });
    char* answer = TextPrompt("Source Drive", kThreeLines, 2, "Source Drive: ", buffer,
                              ValidatorScript::Check);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(answer, c.returned ? buffer : nullptr);
    EXPECT_EQ(ValidatorScript::seen, (std::vector<std::string>{"q:", "c:"}));
    EXPECT_STREQ(buffer, "c:");
  }
}

TEST(TextPrompt, EscNeverAsksTheValidator) {
  PromptMachine m;
  ValidatorScript script({});
  char buffer[3] = "A:";
  m.Press({kKeyEsc});
  EXPECT_EQ(
      TextPrompt("Source Drive", kThreeLines, 2, "Source Drive: ", buffer, ValidatorScript::Check),
      nullptr);
  EXPECT_TRUE(ValidatorScript::seen.empty());
}

}  // namespace
