// Names the kernel once took as they were written where DOS reads them as another name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "pc/dos_fs_fixture.h"
#include "support/host_tree.h"

namespace pc {
namespace {

using fstest::Dos;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

std::set<std::string> HostNames(const TempDir& dir) {
  testsupport::SettleDrives();
  return testsupport::NamesIn(dir.path());
}

// "NAME." is NAME with an empty extension. A host entry made as "NAME." would be one the kernel
// cannot see (a host name with a trailing dot is no 8.3 name): written, then lost.
TEST(DosNamesRegression, ANameEndingInADotIsTheNameWithoutIt) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  uint16_t handle = dos.Create("C:\\NEW.");
  dos.Write(handle, "data");
  dos.Close(handle);
  dos.Path(0x39, "DIR.");
  EXPECT_FALSE(dos.Rename("NEW.", "OLD.").carry());
  EXPECT_EQ(HostNames(c), (std::set<std::string>{"DIR", "OLD"}));

  handle = dos.Open("old.", 0);
  EXPECT_EQ(dos.Read(handle, 16), "data");
  dos.Close(handle);
  EXPECT_FALSE(dos.Path(0x3B, "DIR.").carry());
  EXPECT_EQ(dos.CurrentDirectory(), "DIR");
}

// The same file under both spellings: creating "NAME." truncates NAME instead of making a second
// file beside it.
TEST(DosNamesRegression, CreatingNameWithADotReplacesTheFileNamedWithout) {
  TempDir c;
  c.Write("FILE", "old contents");
  Dos dos(FixedDiskMachine(c));
  uint16_t handle = dos.Create("file.");
  dos.Write(handle, "new");
  dos.Close(handle);
  EXPECT_EQ(HostNames(c), std::set<std::string>{"FILE"});
  EXPECT_EQ(c.Read("FILE"), "new");
}

}  // namespace
}  // namespace pc
