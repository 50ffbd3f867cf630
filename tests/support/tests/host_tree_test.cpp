// The before-and-after comparisons of many tests rest on these readings: a change they miss would
// let those tests pass over it.
#include "support/host_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Each case starts from a fresh tree, takes both readings, makes one change and reads again.
// TreeState must differ every time, TreeContent only where the case says so.
TEST(HostTree, StateSeesEveryChangeAndContentOnlyWhatTheTreeHolds) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    // False for permissions and time, which TreeContent leaves out. The "bytes" case swaps "a" for
    // "b", so the size stays 1 and cannot give the change away.
    bool contentChanges;
  } cases[] = {
      {"bytes", [](const TempDir& d) { d.Write("SUB/A.TXT", "b"); }, true},
      {"a new hidden file", [](const TempDir& d) { d.Write("SUB/.h", ""); }, true},
      {"a link", [](const TempDir& d) { fs::create_symlink("A.TXT", d.path() / "SUB/L"); }, true},
      {"a removed directory", [](const TempDir& d) { fs::remove(d.path() / "EMPTY"); }, true},
      {"permissions",
       [](const TempDir& d) { fs::permissions(d.path() / "SUB/A.TXT", fs::perms::owner_read); },
       false},
      {"the time",
       [](const TempDir& d) {
         const fs::path file = d.path() / "SUB/A.TXT";
         // Set back explicitly, so the case does not depend on the clock moving on between two
         // writes.
         fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(1));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("SUB/A.TXT", "a");
    // An empty directory has no file to betray its removal; only its own entry can.
    fs::create_directory(dir.path() / "EMPTY");
    const auto state = TreeState(dir.path());
    const auto content = TreeContent(dir.path());
    c.change(dir);
    EXPECT_NE(TreeState(dir.path()), state);
    EXPECT_EQ(TreeContent(dir.path()) != content, c.contentChanges);
  }
}

TEST(HostTree, NamesArePathsBelowTheRootAndSkippedDirectoriesAreNotEntered) {
  TempDir dir;
  dir.Write("KEEP/A.TXT", "a");
  dir.Write("DRIVE/B.TXT", "bb");
  // DRIVE is missing altogether, not just B.TXT, and the path is built from dir.path() to match
  // the walk's spelling.
  EXPECT_EQ(TreeContent(dir.path(), {dir.path() / "DRIVE"}),
            (std::map<std::string, std::string>{{"KEEP", "directory"}, {"KEEP/A.TXT", "file a"}}));
  EXPECT_EQ(FilesBelow(dir.path()),
            (std::map<std::string, std::string>{{"DRIVE/B.TXT", "bb"}, {"KEEP/A.TXT", "a"}}));
  // Nothing is skipped here: 1 byte in A.TXT plus 2 in B.TXT, with the directories' own sizes left
  // out.
  EXPECT_EQ(BytesBelow(dir.path()), 3u);
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"DRIVE", "KEEP"}));
}

}  // namespace
}  // namespace testsupport
