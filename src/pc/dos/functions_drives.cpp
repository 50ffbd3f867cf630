// int 21h drive functions: select and report the current drive, free space, and the FCB search
// that reads volume labels.
#include "pc/dos/call_edge.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The directory entry DOS puts behind the drive byte of the FCB it returns.
constexpr uint16_t kEntryAttribute = 11;
constexpr uint16_t kEntryReserved = 12;
constexpr uint16_t kEntryReservedLength = 10;
constexpr uint16_t kEntryTime = 22;
constexpr uint16_t kEntryDate = 24;
constexpr uint16_t kEntryCluster = 26;
constexpr uint16_t kEntrySize = 28;

// 0Eh: DL drive (0 = A:) -> AL number of logical drives.
void SelectDrive(DosKernel& k, Regs& r) {
  k.files().SelectDrive(r.dl());
  r.setAl(k.files().LogicalDriveCount());
}

// 19h: -> AL current drive (0 = A:).
void CurrentDrive(DosKernel& k, Regs& r) {
  r.setAl(k.files().CurrentDrive());
}

// 36h: DL drive (0 current, 1 = A:) -> AX sectors per cluster (FFFFh: invalid drive), BX free
// clusters, CX bytes per sector, DX total clusters.
void DiskFreeSpace(DosKernel& k, Regs& r) {
  uint8_t drive = r.dl() == 0 ? k.files().CurrentDrive() : uint8_t(r.dl() - 1);
  DosResult<DiskFree> free = k.files().FreeSpace(drive);
  if (!free.ok()) {
    r.ax = kInvalidDriveAnswer;
    return;
  }
  r.ax = free->sectorsPerCluster;
  r.bx = free->freeClusters;
  r.cx = free->bytesPerSector;
  r.dx = free->totalClusters;
}

// 11h: DS:DX an FCB, possibly extended -> AL 00h found, FFh not; the found entry goes into the
// disk transfer area as an FCB of the same kind.
void FindFirstFcb(DosKernel& k, Regs& r) {
  Memory& memory = k.machine().memory();
  uint32_t fcb = r.dsdx().Linear();
  bool extended = memory.Read8(fcb) == kExtendedFcbFlag;
  uint8_t attributes = extended ? memory.Read8(fcb + kExtendedFcbAttribute) : 0;
  if (extended) fcb += kExtendedFcbHeader;
  uint8_t driveByte = memory.Read8(fcb + kFcbDrive);
  uint8_t drive = driveByte == 0 ? k.files().CurrentDrive() : uint8_t(driveByte - 1);
  FcbName pattern;
  for (size_t i = 0; i < kFcbNameLength; ++i)
    pattern[i] = char(memory.Read8(fcb + kFcbName + uint32_t(i)));

  DosResult<FoundEntry> found = k.files().FindFirstFcb(drive, pattern, attributes);
  if (!found.ok()) {
    r.setAl(kFcbNotFound);
    return;
  }
  uint32_t out = k.process().dta().Linear();
  if (extended) {
    memory.Fill(out, 0, kExtendedFcbHeader);
    memory.Write8(out, kExtendedFcbFlag);
    memory.Write8(out + kExtendedFcbAttribute, attributes);
    out += kExtendedFcbHeader;
  }
  memory.Write8(out + kFcbDrive, uint8_t(drive + 1));
  uint32_t entry = out + kFcbName;
  for (size_t i = 0; i < kFcbNameLength; ++i)
    memory.Write8(entry + uint32_t(i), uint8_t(found->fcbName[i]));
  memory.Write8(entry + kEntryAttribute, found->attributes);
  memory.Fill(entry + kEntryReserved, 0, kEntryReservedLength);
  memory.Write16(entry + kEntryTime, found->stamp.time);
  memory.Write16(entry + kEntryDate, found->stamp.date);
  memory.Write16(entry + kEntryCluster, 0);
  memory.Write32(entry + kEntrySize, found->size);
  r.setAl(kFcbFound);
}

}  // namespace

const std::vector<DosFunctionEntry> kDriveFunctions = {
    {kDosSelectDrive, SelectDrive},
    {kDosFindFirstFcb, FindFirstFcb},
    {kDosCurrentDrive, CurrentDrive},
    {kDosDiskFree, DiskFreeSpace},
};

}  // namespace pc
