// F1 in a running dialog: the topic built from the title and the current item's name, the
// fallbacks to the title alone and to no topic, the help-key hook taken away while the handler
// runs, help from inside a pick list, and a handler that closes the dialogs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "screen/colours.h"

namespace {

using dialogtest::DialogMachine;
using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnter;
using dialogtest::kKeyWordF1;
using dialogtest::kKeyWordRight;

// The topics the handler was asked about (nullopt for none), and how it answered.
std::vector<std::optional<std::string>> topics;
std::vector<int16_t> answers;
bool hookWhileHelping = true;
bool closeWhenAsked = false;

int16_t Handler(const char* topic) {
  topics.push_back(topic ? std::optional<std::string>(topic) : std::nullopt);
  hookWhileHelping = GetHelpKeyHook() != nullptr;
  if (closeWhenAsked) DialogClose(DialogTop());
  const size_t n = topics.size() - 1;
  return n < answers.size() ? answers[n] : int16_t(0);
}

class DialogHelpTest : public ::testing::Test {
 protected:
  DialogHelpTest() {
    SetStatusLine(0, 24, 0, 0);
    topics.clear();
    answers.clear();
    hookWhileHelping = true;
    closeWhenAsked = false;
    SetHelpHandler(Handler);
  }

  int16_t Open(const char* title, const char* name) {
    int16_t d = kNoDialog;
    EXPECT_EQ(DialogCreate(&d, title, 10, 5, 8, 40, 2, kDialogColourSet, nullptr, 0, 0), kDialogOk);
    EXPECT_EQ(DialogAddButton(d, name, 4, 3, DialogAcceptAction, 0), kDialogOk);
    EXPECT_EQ(DialogAddButton(d, "Cancel", 24, 3, DialogCancelAction, 0), kDialogOk);
    EXPECT_EQ(DialogOpen(d, nullptr), kDialogOk);
    return d;
  }

  DialogMachine m;
};

TEST_F(DialogHelpTest, TheTopicIsTheTrimmedTitleAndItemName) {
  struct Case {
    const char* title;
    const char* name;
    const char* topic;
  };
  const Case cases[] = {
      {" Main Menu ", " OK ", "Main Menu: OK"},
      {" Destination - Step 2 ", "Directory..", "Destination: Directory"},
      {"Devices; more", " Mouse ; serial ", "Devices: Mouse"},
      {"Setup - Display; colour", "  Browse.. files;x ", "Setup: Browse"},
      {"", " Start ", ": Start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    DialogMachine fresh;
    SetStatusLine(0, 24, 0, 0);
    SetHelpHandler(Handler);
    topics.clear();
    Open(c.title, c.name);
    fresh.Press({kKeyWordF1});
    EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
    EXPECT_EQ(topics, (std::vector<std::optional<std::string>>{c.topic}));
    EXPECT_EQ(fresh.ErrorBeeps(), 0);
  }
}

TEST_F(DialogHelpTest, AHandlerThatDeclinesIsAskedAboutTheTitleAloneAndThenNothing) {
  answers = {1, 1, 1};
  Open(" Main Menu ", " OK ");
  m.Press({kKeyWordRight, kKeyWordF1});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(topics, (std::vector<std::optional<std::string>>{"Main Menu: Cancel", "Main Menu",
                                                             std::nullopt}));

  topics.clear();
  answers = {1, 0};
  m.Press({kKeyWordF1});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(topics, (std::vector<std::optional<std::string>>{"Main Menu: Cancel", "Main Menu"}));
}

TEST_F(DialogHelpTest, TheHookIsOffWhileTheHandlerRunsAndBackForTheNextF1) {
  const int16_t d = Open(" Main Menu ", " OK ");
  m.Press({kKeyWordF1, kKeyWordF1});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(topics.size(), 2u);
  EXPECT_FALSE(hookWhileHelping);
  // F1 chose nothing: the dialog waits on the same button.
  EXPECT_EQ(DialogTop(), d);
  EXPECT_EQ(DialogResult(d), 0);
}

TEST_F(DialogHelpTest, WithoutAHandlerF1DoesNothing) {
  SetHelpHandler(nullptr);
  const int16_t d = Open(" Main Menu ", " OK ");
  EXPECT_EQ(GetHelpHandler(nullptr), 0);
  const std::vector<uint16_t> shown = m.Cells();
  m.Press({kKeyWordF1});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(m.Cells(), shown);
  EXPECT_EQ(m.ErrorBeeps(), 0);
  EXPECT_EQ(DialogTop(), d);

  SetHelpHandler(Handler);
  DialogHelpHandler installed = nullptr;
  EXPECT_EQ(GetHelpHandler(&installed), 1);
  EXPECT_EQ(installed, Handler);
}

TEST_F(DialogHelpTest, HelpFromAnEnteredListIsAboutTheListAndLeavesItEntered) {
  const char* const entries[] = {"Mouse", "Tablet", nullptr};
  int16_t d = kNoDialog;
  ASSERT_EQ(DialogCreate(&d, "Pointing Device - Choose", 10, 5, 10, 40, 1, kDialogColourSet,
                         nullptr, 0, 0),
            kDialogOk);
  ASSERT_EQ(DialogAddList(d, " Devices.. ", 2, 1, 4, 30, DialogAcceptAction, entries, 0),
            kDialogOk);
  ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordF1, kKeyWordDown});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(topics, (std::vector<std::optional<std::string>>{"Pointing Device: Devices"}));
  EXPECT_EQ(DialogGetValue(d, " Devices.. "), 1);
  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(DialogResult(d), kDialogAccepted);
}

TEST_F(DialogHelpTest, AHandlerThatClosesTheLastDialogGivesTheHookBack) {
  closeWhenAsked = true;
  Open(" Main Menu ", " OK ");
  m.Press({kKeyWordF1});
  DialogRun();
  EXPECT_EQ(DialogIsOpen(), 0);
  EXPECT_EQ(GetHelpKeyHook(), nullptr);
}

TEST_F(DialogHelpTest, ATitleTooLongForTheTopicIsCut) {
  const std::string title(120, 'T');
  Open(title.c_str(), " OK ");
  m.Press({kKeyWordF1});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0], std::string(79, 'T'));
}

}  // namespace
