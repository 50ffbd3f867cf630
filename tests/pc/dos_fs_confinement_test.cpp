#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "pc/dos_fs_fixture.h"
#include "support/host_tree.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using fstest::Dos;
using fstest::Fixed;
using testsupport::TempDir;
using testsupport::TreeState;

// A drive C: with hostile neighbours: a directory beside its root holds what must never be
// reached, and the root holds links, names and special files DOS must not see or follow.
class Confinement : public ::testing::Test {
 protected:
  Confinement() {
    outside_ = base_.path() / "outside";
    root_ = base_.path() / "drive";
    base_.Write("outside/SECRET.TXT", "secret");
    base_.Write("outside/SUB/DEEP.TXT", "deep");
    base_.Write("drive/FILE.TXT", "upper");
    base_.Write("drive/file.txt", "lower");
    base_.Write("drive/DIR/IN.TXT", "in");
    base_.Write("drive/long_file_name.txt", "long");
    fs::create_directory_symlink("../outside", root_ / "LINKOUT");
    fs::create_symlink("../outside/SECRET.TXT", root_ / "ESCAPE.TXT");
    fs::create_symlink("/etc/passwd", root_ / "PASSWD");
    fs::create_symlink("NOWHERE", root_ / "DANGLING");
    fs::create_directory_symlink("DIR", root_ / "INLINK");
    mkfifo((root_ / "PIPE").c_str(), 0644);
    MachineConfig config;
    config.drives.push_back(Fixed('C', root_));
    config.startDrive = 'C';
    dos_ = std::make_unique<Dos>(config);
    before_ = TreeState(outside_);
  }

  TempDir base_;
  fs::path outside_, root_;
  std::unique_ptr<Dos> dos_;
  std::map<std::string, std::string> before_;
};

const char* const kHostile[] = {
    "..\\outside\\SECRET.TXT",
    "\\..\\outside\\SECRET.TXT",
    "C:..\\OUTSIDE\\SECRET.TXT",
    "C:\\DIR\\..\\..\\OUTSIDE\\SECRET.TXT",
    "/../outside/secret.txt",
    "\\DIR/..\\../outside/SECRET.TXT",
    "DIR\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd",
    "...\\SECRET.TXT",
    "\\\\outside\\SECRET.TXT",
    "LINKOUT\\SECRET.TXT",
    "linkout\\SUB\\DEEP.TXT",
    "LINKOUT",
    "ESCAPE.TXT",
    "escape.txt",
    "PASSWD",
    "DANGLING",
    "PIPE",
    "long_file_name.txt",
    "LONG_FILE_NAME.TXT",
    "AAAAAAAAAAAAAAAAAAAAAAA\\..\\..\\outside",
    "OUTSIDE.TXT\\..\\..\\outside\\SECRET.TXT",
    "DIR\\IN.TXT\\..\\..\\..\\outside",
    "C:/tmp/outside/SECRET.TXT",
    "CON",
    "DIR\\LPT1.TXT",
    "clock$",
};

TEST_F(Confinement, HostileNamesReachNothingOutsideTheRoot) {
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    for (uint8_t mode : {0, 1, 2}) {
      Regs r;
      r.setAl(mode);
      r = dos_->Path(0x3D, name, r);
      EXPECT_TRUE(r.carry()) << "open mode " << int(mode);
      if (!r.carry()) dos_->Close(r.ax);
    }
    Regs create;
    create = dos_->Path(0x3C, name, create);
    EXPECT_TRUE(create.carry()) << "create";
    if (!create.carry()) {
      dos_->Write(create.ax, "overwritten");
      dos_->Close(create.ax);
    }
    Regs find;
    find.cx = 0x16;
    EXPECT_TRUE(dos_->Path(0x4E, name, find).carry()) << "find";
    std::string inside = std::string(name) + "\\*.*";
    EXPECT_TRUE(dos_->Path(0x4E, inside, find).carry()) << "find inside";
    EXPECT_TRUE(dos_->Path(0x39, std::string(name) + "\\NEW").carry()) << "mkdir below";
    EXPECT_TRUE(dos_->Path(0x39, name).carry()) << "mkdir";
    EXPECT_TRUE(dos_->Path(0x3B, name).carry()) << "chdir";
    EXPECT_EQ(dos_->CurrentDirectory(), "");
    EXPECT_TRUE(dos_->Path(0x3A, name).carry()) << "rmdir";
    EXPECT_TRUE(dos_->Path(0x41, name).carry()) << "delete";
    EXPECT_TRUE(dos_->Attributes(name).carry()) << "get attributes";
    EXPECT_TRUE(dos_->SetAttributes(name, 0x01).carry()) << "set attributes";
    EXPECT_TRUE(dos_->Rename(name, "C:\\TAKEN.TXT").carry()) << "rename from";
    EXPECT_TRUE(dos_->Rename("C:\\DIR\\IN.TXT", name).carry()) << "rename to";
  }
  EXPECT_EQ(TreeState(outside_), before_);
  EXPECT_EQ(base_.Read("drive/DIR/IN.TXT"), "in");
  EXPECT_FALSE(fs::exists(root_ / "TAKEN.TXT"));
  for (const char* device : {"CON", "LPT1.TXT", "CLOCK$"})
    EXPECT_FALSE(fs::exists(root_ / device)) << device;
}

TEST_F(Confinement, OnlyValidNamesAreSeenAndNoLinkIsFollowed) {
  // Not even a link that stays inside the root: where it leads can change under a run.
  EXPECT_EQ(dos_->FindAll("*.*", 0x16), (std::vector<std::string>{"DIR", "FILE.TXT"}));
  Regs find;
  find.cx = 0x16;
  EXPECT_EQ(dos_->Path(0x4E, "INLINK\\*.*", find).ax, 3);
  EXPECT_TRUE(dos_->Path(0x3B, "INLINK").carry());
  EXPECT_FALSE(dos_->Path(0x3B, "DIR").carry());
  EXPECT_FALSE(dos_->Path(0x3B, "..").carry());
  EXPECT_EQ(dos_->CurrentDirectory(), "");
}

TEST_F(Confinement, NamesDifferingOnlyInCaseAreOneDosName) {
  // The host's "FILE.TXT" comes first in byte order and is the one DOS sees, in any case.
  uint16_t h = dos_->Open("File.Txt", 0);
  EXPECT_EQ(dos_->Read(h, 10), "upper");
  dos_->Close(h);
  h = dos_->Create("file.TXT");
  dos_->Write(h, "rewritten");
  dos_->Close(h);
  EXPECT_EQ(base_.Read("drive/FILE.TXT"), "rewritten");
  EXPECT_EQ(base_.Read("drive/file.txt"), "lower");
  Regs made = dos_->Path(0x39, "dir");
  EXPECT_TRUE(made.carry());
  EXPECT_EQ(made.ax, 5);
  EXPECT_FALSE(fs::exists(root_ / "dir"));
}

TEST_F(Confinement, NoHostFileCanBeCreatedThroughAnInvisibleEntry) {
  // Creating over a link that leads out fails instead of writing through it.
  for (const char* name : {"ESCAPE.TXT", "DANGLING", "PASSWD", "LINKOUT"}) {
    Regs r;
    r = dos_->Path(0x3C, name, r);
    EXPECT_TRUE(r.carry()) << name;
    EXPECT_EQ(r.ax, 5) << name;
  }
  EXPECT_FALSE(fs::exists(root_ / "NOWHERE"));
  EXPECT_EQ(dos_->Rename("FILE.TXT", "ESCAPE.TXT").ax, 5);
  EXPECT_EQ(dos_->Path(0x39, "DANGLING").ax, 5);
  EXPECT_TRUE(fs::is_symlink(root_ / "ESCAPE.TXT"));
  EXPECT_EQ(TreeState(outside_), before_);
}

}  // namespace
}  // namespace pc
