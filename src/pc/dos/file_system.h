// Drives, media, open files and the search state of the running program: the typed layer under
// the file, directory and drive functions of int 21h. Every operation returns a value or the
// DosError int 21h reports; none touches registers.
//
// Operations that need a drive's medium raise critical errors (an empty drive, a write-protected
// medium) through int 24h and act on the answer before they return.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/console_io.h"
#include "pc/dos/critical_error.h"
#include "pc/dos/dos_attributes.h"
#include "pc/dos/dos_datetime.h"
#include "pc/dos/dos_result.h"
#include "pc/dos/drive.h"
#include "pc/dos/file_search.h"
#include "pc/dos/handle_table.h"
#include "pc/dos/host_root.h"
#include "pc/dos/path_resolver.h"

namespace pc {

class DosKernel;

// Function 36h's answer.
struct DiskFree {
  uint16_t sectorsPerCluster = 0;
  uint16_t freeClusters = 0;
  uint16_t bytesPerSector = 0;
  uint16_t totalClusters = 0;
};

// What the host shows of one medium.
struct MediumInfo {
  std::string label;
  std::string hostName;
  // What the user should know of an image: "writable", or "read-only file" for one given as
  // writable that the host does not let this run write; empty otherwise.
  std::string note;
};

// How the changes to one writable host directory were committed.
struct DriveCommit {
  char letter;
  std::string directory;
  CommitResult result;
};

// Seek origins of function 42h.
enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };

// The longest current directory DOS can hand back in its 64-byte buffer (function 47h).
constexpr size_t kMaxDirectoryText = 63;
// Function 0Eh reports at least this many logical drives (A: to E:).
constexpr uint8_t kMinLogicalDrives = 5;

class DosFileSystem {
 public:
  explicit DosFileSystem(DosKernel& kernel);
  ~DosFileSystem();

  // The host's view of the drives.
  bool InsertMedium(char letter, int index);
  int InsertedMedium(char letter) const;
  std::vector<char> DriveLetters() const;
  bool IsDiskette(char letter) const;
  int MediaCount(char letter) const;
  std::optional<MediumInfo> DescribeMedium(char letter, int index) const;
  // The medium in a drive, or nullptr.
  Medium* MediumIn(char letter);

  // Drives are numbered from 0 = A: here; the edge converts DOS's 1 = A: numbers.
  uint8_t LogicalDriveCount() const;
  uint8_t CurrentDrive() const { return currentDrive_; }
  bool DriveExists(uint8_t drive) const;
  // An absent drive leaves the current drive as it is.
  void SelectDrive(uint8_t drive);
  // Without a leading backslash; empty for the root.
  DosResult<std::string> CurrentDirectory(uint8_t drive) const;
  DosResult<DiskFree> FreeSpace(uint8_t drive);

  DosStatus MakeDirectory(std::string_view path);
  DosStatus RemoveDirectory(std::string_view path);
  DosStatus ChangeDirectory(std::string_view path);

  DosResult<uint8_t> GetAttributes(std::string_view path);
  DosStatus SetAttributes(std::string_view path, uint16_t attributes);
  DosStatus Delete(std::string_view path);
  DosStatus Rename(std::string_view from, std::string_view to);
  // The canonical name of a path (function 60h): "C:\DIR\FILE.EXT", the drive's current
  // directory, "." and ".." applied and every name upper case. A drive on the host directory of
  // another, or on one inside another's, is named as a substituted drive is, on the drive it
  // stands on: the outermost, the first letter among equals, so that one file has one canonical
  // name. Only drives inside others have their disks read.
  DosResult<std::string> TrueName(std::string_view path);

  // mode: the access code in bits 0-2; sharing and inheritance bits are ignored.
  DosResult<uint16_t> Open(std::string_view path, uint8_t mode);
  DosResult<uint16_t> Create(std::string_view path, uint16_t attributes);
  DosStatus Close(uint16_t handle);
  DosResult<uint16_t> Read(uint16_t handle, std::span<uint8_t> data);
  // An empty write cuts or extends the file to the handle's position. On a full drive fewer
  // bytes are written than given, without an error.
  DosResult<uint16_t> Write(uint16_t handle, std::span<const uint8_t> data);
  DosResult<uint32_t> Seek(uint16_t handle, int32_t offset, uint8_t origin);
  DosResult<DosDateTime> GetFileTime(uint16_t handle);
  DosStatus SetFileTime(uint16_t handle, DosDateTime stamp);
  // At the end of a program: every handle closed, the five predefined ones open again.
  void CloseAllHandles();

  // The end of a run: the changes the program made to each writable host drive are carried out,
  // each drive's all at once. Every medium is committed, in the drive or not.
  std::vector<DriveCommit> CommitChanges();
  // A run stopped from outside: its changes are forgotten and their staged files removed.
  void DropChanges();

  DosResult<SearchResult> FindFirst(std::string_view pattern, uint8_t attributes);
  DosResult<SearchResult> FindNext(const SearchCursor& cursor);
  // The first entry matching an FCB's name field in the current directory of drive (0 = A:);
  // with the volume-label attribute, the label.
  DosResult<FoundEntry> FindFirstFcb(uint8_t drive, const FcbName& pattern, uint8_t attributes);

 private:
  struct Target {
    Drive* drive;
    Medium* medium;
    DosPath path;
  };

  Drive* DriveAt(uint8_t drive) const;
  Drive* DriveOf(char letter) const;
  PathContext Context() const;
  // Parses text and finds its drive's medium: raises "not ready" for an empty drive.
  DosResult<Target> Locate(std::string_view text, PathUse use);
  // The drive's medium, a DOS call beginning on it; raises "not ready" for an empty drive.
  Medium& Ready(Drive& drive, DiskArea area, bool write = false);
  // The same for a search that goes on: what the medium kept from the calls before stands.
  Medium& ReadyToGoOn(Drive& drive, DiskArea area = DiskArea::Directory, bool write = false);
  void RequireWritable(Drive& drive, Medium& medium, DiskArea area);
  // The file's medium, which must still be the one in its drive.
  Medium& ReadyFile(OpenFile& file, bool write);
  // PathNotFound unless path's parent directory exists.
  DosStatus RequireParent(Medium& medium, const DosPath& path);
  bool IsCurrentDirectoryAtOrBelow(const Drive& drive, const DosPath& path) const;
  DosResult<uint16_t> OpenDevice(std::string_view name, Medium& medium, const DosPath& path);
  uint8_t AttributesOf(const Medium* medium, const DosPath& path, const MediumEntry& entry) const;
  DosStatus CloseFile(OpenFile& file);

  // The next entry of directory on medium that cursor's search admits, at or after its next
  // index: "." and ".." come first in a subdirectory, then the medium's entries.
  DosResult<SearchResult> SearchFrom(Medium& medium, SearchCursor cursor, const DosPath& directory);
  std::optional<FoundEntry> VolumeLabelEntry(Medium& medium, const FcbName& pattern);

  const Machine& machine_;
  CriticalErrors criticalErrors_;
  // Declared before the handles: open files point into the drives' media.
  std::vector<std::unique_ptr<Drive>> drives_;
  uint8_t currentDrive_ = 0;
  AttributeTable attributes_;
  SearchTable searches_;
  ConsoleIo console_;
  HandleTable handles_;
};

}  // namespace pc
