#include "dosutil/disk_services.h"

#include <climits>
#include <cstring>

#include "crt/far_memory.h"
#include "crt/file_ops.h"
#include "crt/handles.h"
#include "crt/module_state.h"
#include "crt/program_data.h"
#include "dosutil/paths.h"
#include "dosutil/system_services.h"
#include "pc/interface/dos_errors.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/file_attributes.h"

namespace {

struct DiskState {
  pc::FarPtr searchArea;  // the private transfer area of directory searches
  pc::FarPtr fcb;         // the volume label search's FCB
  pc::FarPtr labelArea;   // and its transfer area
  DiskState()
      : searchArea(crt::ReserveProgramData(pc::kDtaLength)),
        fcb(crt::ReserveProgramData(pc::kExtendedFcbBytes)),
        labelArea(crt::ReserveProgramData(pc::kExtendedFcbBytes)) {}
};

DiskState& State() {
  return crt::ModuleState<DiskState>();
}

int UpperLetter(int letter) {
  return letter >= 'a' && letter <= 'z' ? letter - ('a' - 'A') : letter;
}

uint16_t WordAt(const uint8_t* bytes, uint16_t offset) {
  return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

// A failed search: its error is stored, and the end of the search (18) is no error.
void EndSearch(const pc::Regs& r) {
  SetDosError(r.ax);
  if (DosErrorCode() == uint16_t(pc::DosError::NoMoreFiles)) SetDosError(0);
}

}  // namespace

pc::FarPtr GetDta() {
  pc::Regs r;
  r.setAh(pc::kDosGetDta);
  DosCall(&r, &r);
  return pc::FarPtr{r.es, r.bx};
}

void SetDta(pc::FarPtr dta) {
  pc::Regs r;
  r.setAh(pc::kDosSetDta);
  r.ds = dta.seg;
  r.dx = dta.off;
  DosCall(&r, &r);
}

void CallWithDta(pc::FarPtr area, pc::Regs* regs) {
  const pc::FarPtr previous = GetDta();
  SetDta(area);
  DosCall(regs, regs);
  SetDta(previous);
}

int IsDirectory(const char* drive, const char* dir) {
  char path[kMaxPath];
  MakePath(path, drive, nullptr, dir && dir[0] != '\0' ? dir : "\\", nullptr);
  const pc::FarPtr name = crt::PathToFar(path);
  if (name.IsNull()) return 0;
  pc::Regs r;
  r.setAh(pc::kDosAttributes);
  r.setAl(pc::kDosGetSubfunction);
  r.ds = name.seg;
  r.dx = name.off;
  DosCall(&r, &r);
  if (r.carry()) {
    SetDosError(r.ax);
    return 0;
  }
  return r.cx == pc::kAttrDirectory ? 1 : 0;
}

void StripTrailingBackslash(char* path) {
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == '\\' && length != 3) path[length - 1] = '\0';
}

int ChangeDriveDir(char* path) {
  StripTrailingBackslash(path);
  const char* rest = path;
  if (path[0] != '\0' && path[1] == ':') {
    if (!DriveExists(path[0])) {
      SetDosError(uint16_t(pc::DosError::InvalidDrive));
      return kChangeDriveAbsent;
    }
    SelectDrive(UpperLetter(path[0]) - 'A');
    rest = path + 2;
  }
  if (crt::ChDir(rest) != 0) return -int(DosErrorCode());
  return 0;
}

int ForEachFile(ForEachFileFn fn, const char* drive, const char* dir, const char* name,
                const char* ext, uint8_t attrMask, uint8_t onlyWithAttr, uint16_t a1, uint16_t a2) {
  const DiskState& state = State();
  char pattern[kMaxPath];
  MakePath(pattern, drive, dir, name, ext);
  const pc::FarPtr far = crt::PathToFar(pattern);
  if (far.IsNull()) {
    SetDosError(uint16_t(pc::DosError::PathNotFound));
    return 0;
  }
  pc::Regs r;
  r.setAh(pc::kDosFindFirst);
  r.cx = attrMask;
  r.ds = far.seg;
  r.dx = far.off;
  CallWithDta(state.searchArea, &r);

  int count = 0;
  while (!r.carry()) {
    uint8_t entry[pc::kDtaLength];
    crt::CopyFromFar(entry, state.searchArea, sizeof entry);
    const uint16_t attribute = entry[pc::kDtaAttribute];
    if (!(attrMask && onlyWithAttr && !(attribute & attrMask))) {
      ++count;
      char entryName[pc::kDtaNameLength];
      std::memcpy(entryName, entry + pc::kDtaName, sizeof entryName);
      entryName[sizeof entryName - 1] = '\0';
      char path[kMaxPath];
      MakePath(path, drive, dir, entryName, nullptr);
      const int32_t size =
          int32_t(WordAt(entry, pc::kDtaSize) | (uint32_t(WordAt(entry, pc::kDtaSize + 2)) << 16));
      fn(path, size, attribute, WordAt(entry, pc::kDtaDate), WordAt(entry, pc::kDtaTime), a1, a2);
      // fn may have searched with this same area; the search goes on from where it stood.
      crt::CopyToFar(state.searchArea, entry, sizeof entry);
    }
    r = pc::Regs{};
    r.setAh(pc::kDosFindNext);
    CallWithDta(state.searchArea, &r);
  }
  EndSearch(r);
  return count;
}

int ForEachPlainFile(ForEachFileFn fn, const char* drive, const char* dir, const char* name,
                     const char* ext) {
  return ForEachFile(fn, drive, dir, name, ext, 0, 0, 0, 0);
}

int GetDiskFree(int drive, DiskFreeInfo* info) {
  pc::Regs r;
  r.setAh(pc::kDosDiskFree);
  r.setDl(uint8_t(drive));
  DosCall(&r, &r);
  // A DOS 2 critical-error handler comes back with the carry flag set and the registers of the
  // call, which are no answer.
  if (r.ax == pc::kInvalidDriveAnswer || r.carry()) return -1;
  info->freeClusters = r.bx;
  info->totalClusters = r.dx;
  info->sectorsPerCluster = r.ax;
  info->bytesPerSector = r.cx;
  return 0;
}

int32_t DiskFreeBytes(int drive) {
  DiskFreeInfo info;
  if (GetDiskFree(drive, &info) != 0) return 0;
  const uint64_t bytes = uint64_t(info.freeClusters) * info.sectorsPerCluster * info.bytesPerSector;
  return bytes > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(bytes);
}

int32_t FileLength(int handle) {
  const int32_t position = crt::Seek(handle, 0, crt::kSEEK_CUR);
  if (position < 0) return -1;
  const int32_t length = crt::Seek(handle, 0, crt::kSEEK_END);
  if (crt::Seek(handle, position, crt::kSEEK_SET) < 0) return -1;
  return length;
}

int ReadVolumeLabel(int letter, char* label) {
  const DiskState& state = State();
  label[0] = '\0';
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return kVolumeLabelNone;

  uint8_t fcb[pc::kExtendedFcbBytes] = {};
  fcb[0] = pc::kExtendedFcbFlag;
  fcb[pc::kExtendedFcbAttribute] = pc::kAttrVolumeLabel;
  fcb[pc::kExtendedFcbDrive] = uint8_t(letter - 'A' + 1);
  std::memset(fcb + pc::kExtendedFcbName, '?', pc::kFcbNameLength);
  crt::CopyToFar(state.fcb, fcb, sizeof fcb);

  pc::Regs r;
  r.setAh(pc::kDosFindFirstFcb);
  r.ds = state.fcb.seg;
  r.dx = state.fcb.off;
  CallWithDta(state.labelArea, &r);
  // Under DOS 2 a failed search can come back through the critical-error handler with AL as the
  // call had it (00h); the carry flag tells.
  if (r.al() != pc::kFcbFound || r.carry()) return kVolumeLabelNone;

  char text[pc::kFcbNameLength + 1];
  crt::CopyFromFar(text, state.labelArea + pc::kExtendedFcbName, pc::kFcbNameLength);
  size_t length = pc::kFcbNameLength;
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  std::memcpy(label, text, length + 1);
  return kVolumeLabelFound;
}
