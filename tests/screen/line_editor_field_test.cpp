// The record form of the line editor: keys taken from input events, how the edit ends, what the
// record gets back, and the completion function.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/interface/bios_keys.h"
#include "pc/keyboard.h"
#include "pc/video/video.h"
#include "screen/input.h"
#include "screen/key_codes.h"
#include "screen/line_editor.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

constexpr int16_t kRow = 3;
constexpr int16_t kCol = 4;
constexpr uint8_t kEditAttr = 0x4E;
constexpr uint8_t kDoneAttr = 0x30;

constexpr uint16_t kWordEnter = pc::keys::kEnter;
constexpr uint16_t kWordEsc = pc::keys::kEsc;
constexpr uint16_t kWordEnd = pc::keys::kEnd;
constexpr uint16_t kWordUp = pc::keys::kUp;
constexpr uint16_t kWordTab = pc::keys::kTab;
constexpr uint16_t kWordN = pc::keys::PrintableKey('n');
constexpr uint16_t kWordE = pc::keys::PrintableKey('e');
constexpr uint16_t kWordW = pc::keys::PrintableKey('w');
constexpr uint16_t kWordX = pc::keys::PrintableKey('x');

constexpr char kUnwritten = '#';

class LineEditorField : public ::testing::Test {
 protected:
  void SetUp() override {
    result_.fill(kUnwritten);
    field_.row = kRow;
    field_.col = kCol;
    field_.length = 9;
    field_.width = 8;
    field_.text = "old";
    field_.insert = 1;
    field_.doneAttr = kDoneAttr;
    field_.editAttr = kEditAttr;
    field_.result = result_.data();
  }

  // Types each key word as an input event handed to the current field; the last answer.
  int16_t Type(const std::vector<uint16_t>& words) {
    int16_t code = kEditGoesOn;
    for (uint16_t word : words) {
      screen_.machine().keyboard().Push(word);
      EXPECT_EQ(PollEvent(), 1);
      code = EditFieldKey(0);
    }
    return code;
  }

  std::string Result() const {
    return std::string(result_.data(), strnlen(result_.data(), result_.size()));
  }
  std::string Shown() const { return screen_.Row(kRow).substr(kCol, 8); }

  ScreenMachine screen_;
  std::array<char, 12> result_;
  EditField field_;
};

TEST_F(LineEditorField, EnterStoresTheTextInTheResult) {
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(EditFieldActive(), 1);
  EXPECT_EQ(Type({kWordEnd, kWordN, kWordE}), kEditGoesOn);
  EXPECT_EQ(Result(), std::string(12, kUnwritten));
  EXPECT_EQ(Type({kWordW, kWordEnter}), kEditAccepted);

  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(field_.resultCode, kEditAccepted);
  EXPECT_EQ(std::string(result_.data(), 8), std::string("oldnew\0#", 8));
  EXPECT_EQ(Shown(), "oldnew  ");
  EXPECT_EQ(screen_.Attr(kRow, kCol), kDoneAttr);
}

TEST_F(LineEditorField, EscKeepsTheResultUntouched) {
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordX, kWordEsc}), kEditCancelled);
  EXPECT_EQ(field_.resultCode, kEditCancelled);
  EXPECT_EQ(Result(), std::string(12, kUnwritten));
  EXPECT_STREQ(EditResult(), "old");
  EXPECT_EQ(Shown(), "old     ");
  EXPECT_EQ(EditFieldActive(), 0);
}

TEST_F(LineEditorField, TheRecordCarriesTheStartValues) {
  field_.text = "abcdef";
  field_.cursor = 2;
  field_.insert = 0;
  field_.tabStep = 4;
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordX, kWordTab}), kEditGoesOn);
  EXPECT_EQ(EditCursor(), 4);
  EXPECT_STREQ(EditBuffer(), "abxdef   ");
  const pc::DisplayState shown = screen_.machine().video().Display();
  EXPECT_EQ(shown.cursorCol, kCol + 4);
  EXPECT_EQ(uint16_t(shown.cursorStart << 8 | shown.cursorEnd), kOverwriteCursorShape);
}

// The caller can end the edit with a code of its own; other codes hand over the current event.
TEST_F(LineEditorField, ACodeEndsTheEditOrPassesTheKey) {
  struct Case {
    int16_t code;
    int16_t answer;
    bool stored;
  } cases[] = {
      {kEditAccepted, kEditAccepted, true},    {kKeyUp, kKeyUp, true},
      {kEditCancelled, kEditCancelled, false}, {0, kEditGoesOn, false},
      {kEditRefused, kEditGoesOn, false},      {-9, kEditGoesOn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    result_.fill(kUnwritten);
    field_.resultCode = 0;
    ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
    ASSERT_EQ(Type({kWordX}), kEditGoesOn);
    // The event still holds x: a passing code types it once more.
    EXPECT_EQ(EditFieldKey(c.code), c.answer);
    const bool ended = c.answer != kEditGoesOn;
    EXPECT_EQ(EditFieldActive(), ended ? 0 : 1);
    EXPECT_EQ(EditResult() != nullptr, ended);
    EXPECT_EQ(field_.resultCode, ended ? c.answer : 0);
    EXPECT_EQ(Result(), c.stored ? "xold" : std::string(12, kUnwritten));
    if (!ended) {
      EXPECT_STREQ(EditBuffer(), "xxold    ");
    }
  }
}

int16_t UpEnds(KeyCode key) {
  return key == kKeyUp ? int16_t(key) : 0;
}

TEST_F(LineEditorField, AKeyHookValueEndsWithThatResultCode) {
  field_.keyHook = UpEnds;
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordEnd, kWordX, kWordUp}), kKeyUp);
  EXPECT_EQ(field_.resultCode, kKeyUp);
  EXPECT_EQ(Result(), "oldx");
  EXPECT_EQ(EditFieldActive(), 0);
}

// The completion function sees the ended record; a restart keeps the user in the field.
std::vector<int16_t> completedCodes;
bool restart = false;
int16_t RestartingCompletion(EditField* field) {
  completedCodes.push_back(field->resultCode);
  if (!restart) return 0;
  EditFieldStart(field);
  return 1;
}
int16_t KeepCurrentCompletion(EditField*) {
  return 1;
}

TEST_F(LineEditorField, TheCompletionFunctionMayKeepTheFieldCurrent) {
  completedCodes.clear();
  restart = true;
  field_.completion = RestartingCompletion;
  field_.text = result_.data();
  std::snprintf(result_.data(), result_.size(), "old");
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordEnd, kWordN, kWordEnter}), kEditAccepted);
  EXPECT_EQ(completedCodes, std::vector<int16_t>{kEditAccepted});
  EXPECT_EQ(EditFieldActive(), 1);
  EXPECT_EQ(EditResult(), nullptr);
  EXPECT_EQ(Shown(), "oldn    ");
  EXPECT_EQ(screen_.Attr(kRow, kCol), kEditAttr);

  restart = false;
  EXPECT_EQ(Type({kWordX, kWordEsc}), kEditCancelled);
  EXPECT_EQ(completedCodes, (std::vector<int16_t>{kEditAccepted, kEditCancelled}));
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(Result(), "oldn");

  field_.completion = KeepCurrentCompletion;
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordEnter}), kEditAccepted);
  EXPECT_EQ(EditFieldActive(), 1);
  EXPECT_EQ(Type({kWordX}), kEditRefused);
}

// The text and the result may be one buffer of exactly length bytes: Enter fills it to the last
// byte, Esc leaves it alone.
TEST_F(LineEditorField, ResultAndTextMayShareAFullLengthBuffer) {
  char line[8] = "abc";
  line[7] = kUnwritten;
  field_.length = 7;
  field_.width = 6;
  field_.text = line;
  field_.result = line;
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordX, kWordX, kWordX, kWordX, kWordEnter}), kEditAccepted);
  EXPECT_EQ(std::string(line, 8), std::string("xxxxab\0#", 8));

  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  EXPECT_EQ(Type({kWordX, kWordEsc}), kEditCancelled);
  EXPECT_EQ(std::string(line, 8), std::string("xxxxab\0#", 8));
}

TEST_F(LineEditorField, WithoutACurrentFieldNothingHappens) {
  EXPECT_EQ(EditFieldKey(kEditAccepted), kEditRefused);
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(EditFieldStart(nullptr), kEditRefused);
  field_.width = 0;
  EXPECT_EQ(EditFieldStart(&field_), kEditRefused);
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(EditKey('x'), kEditRefused);
}

// A plain edit started over a field's edit ends that field's claim: its keys and result no
// longer reach the record.
TEST_F(LineEditorField, APlainEditDisplacesTheField) {
  ASSERT_EQ(EditFieldStart(&field_), kEditGoesOn);
  ASSERT_EQ(EditStart(kRow + 1, kCol, 5, "new", nullptr, nullptr, nullptr, 1, 0, nullptr, 6,
                      kDoneAttr, kEditAttr, 0, 0),
            kEditGoesOn);
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(Shown(), "old     ");
  EXPECT_EQ(screen_.Attr(kRow, kCol), kDoneAttr);
  EXPECT_EQ(EditFieldKey(kEditAccepted), kEditRefused);
  EXPECT_EQ(EditKey(kKeyEnter), kEditAccepted);
  EXPECT_EQ(Result(), std::string(12, kUnwritten));
  EXPECT_STREQ(EditResult(), "new");
}

}  // namespace
