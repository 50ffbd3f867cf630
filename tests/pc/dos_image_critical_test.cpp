// Critical errors of diskette images: every write is refused as on a write-protected diskette,
// and a damaged image is a disk DOS cannot read, never a crash, a hang or made-up data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pc/dos/file_system.h"
#include "pc/dos_fs_fixture.h"
#include "pc/image_machine.h"
#include "support/fat_image_builder.h"

namespace pc {
namespace {

using fstest::Dos;
using testsupport::FatImageBuilder;
using testsupport::FindSlot;
using testsupport::Get16;
using testsupport::Put16;
using testsupport::TempDir;

constexpr uint16_t kFailOnInt24 = 83;
constexpr uint8_t kAnswerFail = 3;
constexpr uint16_t kWriteProtectCode = 0x00;
constexpr uint16_t kGeneralFailureCode = 0x0C;
constexpr uint8_t kWriteAccess = 0x01;
constexpr uint16_t kPiece = 16 * 1024;

// The 1.44 MB layout mkfs.fat gives: one reserved sector, two FATs of 9 sectors, 14 sectors of
// root directory, clusters of one sector.
constexpr size_t kSector = 512;
constexpr size_t kFat = 1 * kSector;
constexpr size_t kSecondFat = kFat + 9 * kSector;
constexpr size_t kRoot = kSecondFat + 9 * kSector;
constexpr size_t kData = kRoot + 14 * kSector;
constexpr uint16_t kFat12End = 0xFFF;

// Offsets in a directory slot.
constexpr size_t kSlotCluster = 26;
constexpr size_t kSlotSize = 28;

const std::string kFileBytes(2000, 'f');  // four clusters
// "." and ".." and these fill the subdirectory's first cluster: it has no end mark.
constexpr int kSubFiles = 14;

void SetFat12(std::string& image, uint16_t cluster, uint16_t value) {
  size_t at = kFat + cluster + cluster / 2;
  uint16_t pair = Get16(image, at);
  pair =
      cluster % 2 == 0 ? uint16_t((pair & 0xF000) | value) : uint16_t((pair & 0x000F) | value << 4);
  Put16(image, at, pair);
}

size_t FileSlot(const std::string& image) {
  return FindSlot(image, "FILE    TXT");
}
size_t SubSlot(const std::string& image) {
  return FindSlot(image, "SUB        ");
}
uint16_t FileCluster(const std::string& image) {
  return Get16(image, FileSlot(image) + kSlotCluster);
}
uint16_t SubCluster(const std::string& image) {
  return Get16(image, SubSlot(image) + kSlotCluster);
}

// A handler at vector 24h that records each call and fails it.
struct FailingHandler {
  std::vector<Regs> calls;

  void Install(Machine& m) {
    m.WriteVector(0x24, m.RegisterCallback([this](Regs& r) {
      calls.push_back(r);
      r.setAl(kAnswerFail);
    }));
  }
};

class DosImageCritical : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    FatImageBuilder floppy(dir_->path() / "floppy.img", 1440);
    floppy.AddFile("FILE.TXT", kFileBytes).MakeDirectory("SUB");
    for (int i = 1; i <= kSubFiles; ++i)
      floppy.AddFile("SUB/F" + std::to_string(i) + ".TXT", std::to_string(i));
    floppy_ = new std::string(testsupport::ReadImage(floppy.path()));
    // Not a diskette's size: without a sound boot sector it has no geometry to fall back on.
    FatImageBuilder volume(dir_->path() / "volume.img", 4096, {"-F", "16", "-s", "1"});
    volume.AddFile("FILE.TXT", kFileBytes);
    volume_ = new std::string(testsupport::ReadImage(volume.path()));
  }
  static void TearDownTestSuite() {
    delete floppy_;
    delete volume_;
    delete dir_;
  }

  // Boots a machine whose drive A: holds an image with these bytes, a failing int 24h handler
  // installed.
  Dos& Boot(const std::string& bytes) {
    Dos& dos = disk_.Boot(bytes);
    handler_.Install(dos.machine());
    return dos;
  }

  static TempDir* dir_;
  static std::string* floppy_;
  static std::string* volume_;
  fstest::ImageMachine disk_;
  FailingHandler handler_;
};

TempDir* DosImageCritical::dir_ = nullptr;
std::string* DosImageCritical::floppy_ = nullptr;
std::string* DosImageCritical::volume_ = nullptr;

TEST_F(DosImageCritical, EveryWriteIsAWriteProtectErrorAndTheImageStaysAsItWas) {
  Dos& dos = Boot(*floppy_);
  uint16_t handle = dos.Open("A:\\FILE.TXT", 2);  // opening for writing reads only
  struct Case {
    const char* what;
    std::function<Regs()> call;
  } cases[] = {
      {"create new", [&] { return dos.Path(0x3C, "A:\\NEW.TXT"); }},
      {"create over", [&] { return dos.Path(0x3C, "A:\\FILE.TXT"); }},
      {"write", [&] { return dos.Write(handle, "x"); }},
      {"cut", [&] { return dos.Write(handle, ""); }},
      {"delete", [&] { return dos.Path(0x41, "A:\\FILE.TXT"); }},
      {"rename", [&] { return dos.Rename("A:\\FILE.TXT", "A:\\OTHER.TXT"); }},
      {"make directory", [&] { return dos.Path(0x39, "A:\\NEWDIR"); }},
      {"remove directory", [&] { return dos.Path(0x3A, "A:\\SUB"); }},
      {"set attributes", [&] { return dos.SetAttributes("A:\\FILE.TXT", kAttrReadOnly); }},
      {"set date and time",
       [&] {
         Regs r;
         r.setAl(1);
         r.bx = handle;
         return dos.Call(0x57, r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handler_.calls.clear();
    Regs r = c.call();
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, kFailOnInt24);
    ASSERT_EQ(handler_.calls.size(), 1u);
    EXPECT_EQ(handler_.calls[0].di, kWriteProtectCode);
    EXPECT_EQ(handler_.calls[0].ah() & kWriteAccess, kWriteAccess);
    EXPECT_EQ(handler_.calls[0].al(), 0);  // drive A:
  }
  EXPECT_EQ(dos.Read(handle, kPiece), kFileBytes);
  dos.Close(handle);
  EXPECT_EQ(testsupport::ReadImage(disk_.image()), *floppy_);
}

// How a damaged image is reached, and the call that must fail.
enum class Probe { ListRoot, ReadFile, ListSubdirectory };

TEST_F(DosImageCritical, DamagedImagesFailWithGeneralFailureThroughInt24) {
  using Patch = std::function<void(std::string&)>;
  struct Case {
    const char* what;
    const std::string* base;
    Patch patch;
    Probe probe;
    DiskArea area;
  } cases[] = {
      {"no bytes per sector", volume_, [](std::string& b) { Put16(b, 11, 0); }, Probe::ListRoot,
       DiskArea::System},
      {"clusters of three sectors", volume_, [](std::string& b) { b[13] = 3; }, Probe::ListRoot,
       DiskArea::System},
      {"no FAT copies", volume_, [](std::string& b) { b[16] = 0; }, Probe::ListRoot,
       DiskArea::System},
      {"a FAT too small for the clusters", volume_, [](std::string& b) { Put16(b, 22, 4); },
       Probe::ListRoot, DiskArea::System},
      {"not even a boot sector", floppy_, [](std::string& b) { b.resize(300); }, Probe::ListRoot,
       DiskArea::System},
      {"image ends inside the FAT", floppy_, [](std::string& b) { b.resize(kFat + 100); },
       Probe::ListRoot, DiskArea::Fat},
      {"image ends inside the root", floppy_, [](std::string& b) { b.resize(kRoot + 100); },
       Probe::ListRoot, DiskArea::Directory},
      {"image ends inside the file", floppy_, [](std::string& b) { b.resize(kData + 1000); },
       Probe::ReadFile, DiskArea::Data},
      {"file chain loops", floppy_,
       [](std::string& b) { SetFat12(b, FileCluster(b) + 1, FileCluster(b)); }, Probe::ReadFile,
       DiskArea::Data},
      {"file chain leaves the disk", floppy_,
       [](std::string& b) { SetFat12(b, FileCluster(b) + 1, 0xFF0); }, Probe::ReadFile,
       DiskArea::Data},
      {"file chain runs into a free cluster", floppy_,
       [](std::string& b) { SetFat12(b, FileCluster(b) + 1, 0); }, Probe::ReadFile, DiskArea::Data},
      {"file chain ends before the file", floppy_,
       [](std::string& b) { SetFat12(b, FileCluster(b), kFat12End); }, Probe::ReadFile,
       DiskArea::Data},
      {"file larger than its chain", floppy_,
       [](std::string& b) { Put16(b, FileSlot(b) + kSlotSize, 5000); }, Probe::ReadFile,
       DiskArea::Data},
      {"file starts off the disk", floppy_,
       [](std::string& b) { Put16(b, FileSlot(b) + kSlotCluster, 0xFF0); }, Probe::ReadFile,
       DiskArea::Data},
      {"directory runs past its clusters", floppy_,
       [](std::string& b) { SetFat12(b, SubCluster(b), 0); }, Probe::ListSubdirectory,
       DiskArea::Directory},
      {"directory chain loops", floppy_,
       [](std::string& b) { SetFat12(b, SubCluster(b), SubCluster(b)); }, Probe::ListSubdirectory,
       DiskArea::Directory},
      {"directory without clusters", floppy_,
       [](std::string& b) { Put16(b, SubSlot(b) + kSlotCluster, 0); }, Probe::ListSubdirectory,
       DiskArea::Directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = *c.base;
    c.patch(bytes);
    Dos& dos = Boot(bytes);
    Regs r;
    switch (c.probe) {
      case Probe::ListRoot:
        r = dos.Path(0x4E, "A:\\*.*");
        break;
      case Probe::ListSubdirectory:
        r = dos.Path(0x4E, "A:\\SUB\\*.*");
        break;
      case Probe::ReadFile: {
        // The directory is sound: the file opens, and its bytes cannot be read.
        r.bx = dos.Open("A:\\FILE.TXT", 0);
        r.cx = kPiece;
        r.ds = fstest::kBufferSegment;
        r.dx = 0;
        r = dos.Call(0x3F, r);
        break;
      }
    }
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, kFailOnInt24);
    ASSERT_EQ(handler_.calls.size(), 1u);
    EXPECT_EQ(handler_.calls[0].di, kGeneralFailureCode);
    EXPECT_EQ((handler_.calls[0].ah() >> 1) & 3, int(c.area));
    EXPECT_EQ(handler_.calls[0].ah() & kWriteAccess, 0);
    handler_.calls.clear();
  }
}

TEST_F(DosImageCritical, ADamagedImageFailsEveryCallThatReadsItAndLeavesTheMachineSound) {
  std::string bytes = *volume_;
  Put16(bytes, 11, 0);
  Dos& dos = Boot(bytes);
  Regs free;
  free.setDl(1);
  EXPECT_EQ(dos.Call(0x36, free).ax, 0xFFFF);
  for (uint8_t function : {0x3D, 0x43, 0x3B}) {
    Regs r = dos.Path(function, "A:\\FILE.TXT");
    EXPECT_TRUE(r.carry()) << int(function);
    EXPECT_EQ(r.ax, kFailOnInt24) << int(function);
  }
  // A label search reads the disk too; the host is told of no label rather than of an error.
  EXPECT_EQ(dos.Path(0x4E, "A:\\*.*",
                     [] {
                       Regs r;
                       r.cx = kAttrVolumeLabel;
                       return r;
                     }())
                .ax,
            kFailOnInt24);
  EXPECT_EQ(dos.machine().dos().files().DescribeMedium('A', 0)->label, "");
  EXPECT_EQ(handler_.calls.size(), 5u);
  // The other drives go on as before.
  uint16_t handle = dos.Create("C:\\AFTER.TXT");
  EXPECT_EQ(dos.Write(handle, "ok").ax, 2);
  dos.Close(handle);
  EXPECT_EQ(disk_.c().Read("AFTER.TXT"), "ok");
}

}  // namespace
}  // namespace pc
