#include "host/drive_picker.h"

#include <gtest/gtest.h>

#include "host/bios_keys.h"

namespace host {
namespace {

using Outcome = DrivePicker::Outcome;

std::vector<DisketteDrive> TwoDrives() {
  return {DisketteDrive{'A', 1, {{"disk1", "ZOLT1"}, {"disk2", "ZOLT2"}}},
          DisketteDrive{'B', -1, {{"spare", ""}}}};
}

TEST(DrivePicker, ListsEveryMediumAndTheEmptyDriveMarkingWhatIsIn) {
  DrivePicker picker(TwoDrives());
  std::vector<std::string> texts;
  for (const DrivePicker::Entry& e : picker.entries()) texts.push_back(e.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"A:   1 disk1 [ZOLT1]", "A: * 2 disk2 [ZOLT2]",
                                             "A:   (empty)", "B:   1 spare", "B: * (empty)"}));
  EXPECT_EQ(picker.selected(), 1) << "starts on what A: holds";
}

// Numbers line up however many media a drive has; the name is apart, so that it can be cut.
TEST(DrivePicker, AlignsNumbersPastNine) {
  DisketteDrive a{'A', 9, {}};
  for (int i = 0; i < 12; ++i) a.media.push_back({"d" + std::to_string(i + 1), "L"});
  DrivePicker picker({a, DisketteDrive{'B', 0, {{"spare", ""}}}});
  const std::vector<DrivePicker::Entry>& e = picker.entries();
  EXPECT_EQ(e[0].text(), "A:    1 d1 [L]");
  EXPECT_EQ(e[9].text(), "A: * 10 d10 [L]");
  EXPECT_EQ(e[12].text(), "A:   (empty)");
  EXPECT_EQ(e[13].text(), "B: *  1 spare");
  EXPECT_EQ(e[9].head, "A: * 10 ");
  EXPECT_EQ(e[9].name, "d10");
  EXPECT_EQ(e[9].tail, " [L]");
}

TEST(DrivePicker, MovesWithinTheListAndChooses) {
  DrivePicker picker(TwoDrives());
  EXPECT_EQ(picker.Key(keys::kDown), Outcome::Stay);
  EXPECT_EQ(picker.Key(keys::kDown), Outcome::Stay);
  EXPECT_EQ(picker.Key(keys::kEnter), Outcome::Choose);
  EXPECT_EQ(picker.chosen(), (DrivePicker::Choice{'B', 0}));

  picker.Key(keys::kEnd);
  picker.Key(keys::kDown);  // stays on the last entry
  EXPECT_EQ(picker.chosen(), (DrivePicker::Choice{'B', -1}));
  picker.Key(keys::kHome);
  picker.Key(keys::kUp);
  EXPECT_EQ(picker.chosen(), (DrivePicker::Choice{'A', 0}));
  picker.Key(keys::kPgDn);
  EXPECT_EQ(picker.selected(), 4);
  picker.Key(keys::kPgUp);
  EXPECT_EQ(picker.selected(), 0);

  EXPECT_EQ(picker.Key('x'), Outcome::Stay);
  EXPECT_EQ(picker.Key(keys::kEsc), Outcome::Close);
}

TEST(DrivePicker, WithoutDrivesEnterOnlyCloses) {
  DrivePicker picker({});
  picker.Key(keys::kDown);
  EXPECT_EQ(picker.Key(keys::kEnter), Outcome::Close);
}

TEST(DrivePicker, KeepsTheSelectionInView) {
  DisketteDrive drive{'A', 0, {}};
  for (int i = 0; i < 30; ++i) drive.media.push_back({"disk" + std::to_string(i), ""});
  DrivePicker picker({drive});
  EXPECT_EQ(picker.FirstShown(10), 0);
  for (int i = 0; i < 20; ++i) picker.Key(keys::kDown);
  EXPECT_EQ(picker.FirstShown(10), 15);
  picker.Key(keys::kEnd);
  EXPECT_EQ(picker.FirstShown(10), 21) << "the last page is full";
  EXPECT_EQ(picker.FirstShown(40), 0);
}

}  // namespace
}  // namespace host
