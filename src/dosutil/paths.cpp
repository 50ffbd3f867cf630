#include "dosutil/paths.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crt/far_memory.h"
#include "crt/file_ops.h"
#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "crt/process.h"
#include "crt/program_data.h"
#include "dosutil/system_services.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/interrupts.h"

namespace {

constexpr int kSplitWorkLength = 63;
constexpr int kMaxNameLength = kMaxFileName - 1;
constexpr int kMaxExtLength = kMaxExt - 1;
constexpr int kMaxPathElement = 64;

// Function 0Eh with a drive number past any drive only reports the logical drive count.
constexpr int kOutOfRangeDrive = 1000;
constexpr uint16_t kEquipmentHasDiskettes = 0x0001;
constexpr int kEquipmentDisketteShift = 6;
constexpr uint16_t kEquipmentDisketteMask = 0x3;

struct PathState {
  bool driveTableBuilt = false;
  uint8_t driveTable[pc::kDriveLetters] = {};
  pc::FarPtr currentDirBuffer;  // reserved on first use
};

PathState& State() {
  return crt::ModuleState<PathState>();
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\' || c == ':';
}

void CopyPiece(char* out, const char* from, size_t maxLength) {
  if (!out) return;
  const size_t length = std::min(std::strlen(from), maxLength);
  std::memcpy(out, from, length);
  out[length] = '\0';
}

int DisketteDriveCount() {
  pc::Regs r;
  crt::Int86(pc::kEquipmentInterrupt, r);
  if (!(r.ax & kEquipmentHasDiskettes)) return 0;
  return int((r.ax >> kEquipmentDisketteShift) & kEquipmentDisketteMask) + 1;
}

void BuildDriveTable(PathState& state) {
  std::memset(state.driveTable, 1, sizeof state.driveTable);
  int count = SelectDrive(kOutOfRangeDrive);
  if (count > pc::kDriveLetters) count = pc::kDriveLetters;
  for (int d = count; d < pc::kDriveLetters; ++d) state.driveTable[d] = 0;

  // Diskette drives are taken on the BIOS's word and never selected, so building the table
  // never touches a diskette.
  const int diskettes = DisketteDriveCount();
  int probeFrom = diskettes;
  if (diskettes == 1) {
    state.driveTable[1] = 0;
    probeFrom = 2;
  }
  const int remembered = CurrentDrive();
  for (int d = probeFrom; d < count; ++d) {
    SelectDrive(d);
    if (CurrentDrive() != d) state.driveTable[d] = 0;
  }
  SelectDrive(remembered);
  state.driveTableBuilt = true;
}

}  // namespace

void MakePath(char* out, const char* drive, const char* dir, const char* name, const char* ext) {
  std::string path;
  if (drive && drive[0] != '\0') {
    if (drive[1] == ':') {
      path = drive;
    } else {
      path = {drive[0], ':'};
    }
  }
  if (dir) {
    path += dir;
    if (!path.empty() && path.back() != '\\') path += '\\';
  }
  if (name) path += (name[0] == '\\' && !path.empty() && path.back() == '\\') ? name + 1 : name;
  if (ext) {
    if (path.empty() || path.back() != '.') path += '.';
    path += ext[0] == '.' ? ext + 1 : ext;
  }
  if (path.size() >= size_t(kMaxPath)) path.clear();
  std::memcpy(out, path.c_str(), path.size() + 1);
}

void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext) {
  char work[kSplitWorkLength + 1];
  CopyPiece(work, path, kSplitWorkLength);
  for (char* out : {drive, dir, name, ext})
    if (out) out[0] = '\0';

  int cut = int(std::strlen(work));
  for (int i = cut - 1; i >= 0; --i) {
    if (work[i] == '.') {
      CopyPiece(ext, work + i + 1, kMaxExtLength);
      work[i] = '\0';
      cut = i;
      break;
    }
    if (IsSeparator(work[i])) break;
  }

  int p = cut - 1;
  while (p >= 0 && !IsSeparator(work[p])) --p;
  if (p < 0) {
    CopyPiece(name, work, kMaxNameLength);
    return;
  }
  CopyPiece(name, work + p + 1, kMaxNameLength);
  cut = work[p] == ':' ? p + 1 : p;
  work[cut] = '\0';

  int q = cut - 1;
  while (q >= 0 && work[q] != ':') --q;
  if (q == 1) {
    CopyPiece(dir, work + q + 1, kSplitWorkLength);
    CopyPiece(drive, work, kMaxDrive - 1);
  } else {
    CopyPiece(dir, work, kSplitWorkLength);
  }
}

int FindProgramDir(const char* progName, const char* argv0, char* drive, char* dir,
                   int searchAllDrives) {
  if (DosVersion() >= pc::kFirstVersionWithProgramPath) {
    SplitPath(argv0, drive, dir, nullptr, nullptr);
    if (dir[0] != '\0' && dir[0] != '\\') {
      std::memmove(dir + 1, dir, std::strlen(dir) + 1);
      dir[0] = '\\';
    }
    return 0;
  }
  if (FileExists(progName)) return GetCurrentDriveDir(drive, dir);

  const pc::FarPtr pathValue = GetEnvValue("PATH");
  if (!pathValue.IsNull()) {
    const std::string pathList = crt::ReadFarString(pathValue);
    if (SearchPathList(progName, pathList.c_str(), drive, dir) == 0) return 0;
  }
  if (!searchAllDrives) return -1;

  for (int letter = 'A'; letter <= 'Z'; ++letter) {
    if (!DriveExists(letter)) continue;
    const int remembered = CurrentDrive();
    SelectDrive(letter - 'A');
    if (FileExists(progName)) {
      const int found = GetCurrentDriveDir(drive, dir);
      SelectDrive(remembered);
      return found == 0 ? 0 : -1;
    }
    SelectDrive(remembered);
  }
  return -1;
}

int SearchPathList(const char* progName, const char* pathList, char* drive, char* dir) {
  if (!progName || !pathList || pathList[0] == '\0') return -1;
  for (const char* at = pathList;;) {
    const char* end = std::strchr(at, ';');
    const size_t length = end ? size_t(end - at) : std::strlen(at);
    // An empty element (";;", or a list that begins or ends with ";") would otherwise make the
    // root of the current drive out of "\" + name; it names no directory at all.
    if (length > 0) {
      std::string candidate(at, std::min(length, size_t(kMaxPathElement)));
      if (candidate.back() != '\\') candidate += '\\';
      candidate += progName;
      if (FileExists(candidate.c_str())) {
        SplitPath(candidate.c_str(), drive, dir, nullptr, nullptr);
        if (drive[0] == '\0') {
          drive[0] = char('A' + CurrentDrive());
          drive[1] = ':';
          drive[2] = '\0';
        }
        return 0;
      }
    }
    if (!end) return -1;
    at = end + 1;
  }
}

int GetCurrentDriveDir(char* drive, char* dir) {
  drive[0] = char('A' + CurrentDrive());
  drive[1] = ':';
  drive[2] = '\0';
  return GetCurrentDir(dir, 0) == 0 ? 0 : -1;
}

int GetCurrentDir(char* dir, int drive) {
  PathState& state = State();
  if (state.currentDirBuffer.IsNull())
    state.currentDirBuffer = crt::ReserveProgramData(pc::kCurrentDirBytes);
  pc::Regs r;
  r.setAh(pc::kDosCurrentDir);
  r.setDl(uint8_t(drive));
  r.ds = state.currentDirBuffer.seg;
  r.si = state.currentDirBuffer.off;
  DosCall(&r, &r);
  if (r.carry()) {
    dir[0] = '\0';
    SetDosError(r.ax);
    return -int(DosErrorCode());
  }
  const std::string answer = crt::ReadFarString(state.currentDirBuffer, pc::kCurrentDirBytes - 1);
  if (answer.empty()) {
    dir[0] = '\0';
  } else {
    dir[0] = '\\';
    std::memcpy(dir + 1, answer.c_str(), answer.size() + 1);
  }
  return 0;
}

int DriveExists(int letter) {
  if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
  if (letter < 'A' || letter > 'Z') return 0;
  PathState& state = State();
  if (!state.driveTableBuilt) BuildDriveTable(state);
  return state.driveTable[letter - 'A'];
}

int DosVersion() {
  return crt::DosVersionNumber();
}

int FileExists(const char* path) {
  return crt::Access(path, crt::kF_OK) == 0 ? 1 : 0;
}

int CurrentDrive() {
  pc::Regs r;
  r.setAh(pc::kDosCurrentDrive);
  DosCall(&r, &r);
  return r.al();
}

int SelectDrive(int drive) {
  pc::Regs r;
  r.setAh(pc::kDosSelectDrive);
  r.setDl(uint8_t(drive));
  DosCall(&r, &r);
  return r.al();
}
