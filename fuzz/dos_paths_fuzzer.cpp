// Arbitrary path strings through the DOS calls that take them (open, create, find, make, change
// and remove directory, rename, delete, attributes), on a booted machine whose drives are host
// directories: A: a diskette that is a directory, C: a fixed disk holding symbolic links that
// lead out of it, and a sentinel directory beside them.
//
// Nothing outside the drives' directories may be created or changed, whatever the names, and
// every entry the kernel makes on the host bears the upper-case 8.3 name DOS knows it by, so that
// nothing it writes is invisible to it afterwards.
//
// An input is a list of lines: an operation letter and its path, and for a rename a tab and the
// new name. Letters: o open and read, w open and write, c create and write, f find, m make
// directory, d change directory, r remove directory, n rename, x delete, a read and s set
// attributes, v select drive (the path's first character is the drive letter).
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>

#include "dos_calls.h"
#include "fuzz_check.h"
#include "host_drives.h"
#include "pc/config.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"
#include "support/drive_config.h"

namespace fs = std::filesystem;

namespace {

using fuzz::DosCalls;

constexpr size_t kMaxOperations = 64;
constexpr size_t kMaxFound = 64;
constexpr uint16_t kPiece = 512;
constexpr uint8_t kGetAttributes = 0;
constexpr uint8_t kSetAttributes = 1;
constexpr uint16_t kReadOnly = 0x01;
constexpr char kLineEnd = '\n';
constexpr char kSecondName = '\t';
const std::string kWritten = "written by the fuzzer";

// The upper-case 8.3 name of a DOS file: 1-8 characters, optionally a dot and 1-3 more, printable
// ASCII without the characters DOS refuses, and no device.
bool IsUpperDosName(const std::string& name) {
  static const std::string kRefused = "\"*+,./:;<=>?[\\]|";
  static const std::set<std::string> kDevices = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                                 "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  const auto fieldValid = [](const std::string& field) {
    return std::all_of(field.begin(), field.end(), [](char c) {
      return c > ' ' && c < 0x7F && !(c >= 'a' && c <= 'z') &&
             kRefused.find(c) == std::string::npos;
    });
  };
  if (base.empty() || base.size() > 8 || !fieldValid(base)) return false;
  if (dot != std::string::npos && (extension.empty() || extension.size() > 3)) return false;
  return fieldValid(extension) && !kDevices.count(base);
}

// The drives' directories with their fixed contents, rebuilt before every input.
class Host : public fuzz::HostDrives {
 public:
  void Reset() {
    Clear();
    fs::create_directories(a() / "SUB");
    fuzz::WriteHostFile(a() / "SUB" / "FILE.TXT", "file");
    fs::create_directories(c() / "DIR");
    fuzz::WriteHostFile(c() / "README.TXT", "readme");
    fuzz::WriteHostFile(c() / "DIR" / "INNER.TXT", "inner");
    fuzz::WriteHostFile(c() / "lower.txt", "lower");
    fuzz::WriteHostFile(c() / "READONLY.TXT", "read-only");
    fs::permissions(c() / "READONLY.TXT",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Links that lead out: to the sentinel, to a file in it and to the directory of the drives.
    fs::create_directory_symlink("../outside", c() / "link");
    fs::create_symlink("../outside/secret.txt", c() / "SECRET.TXT");
    fs::create_directory_symlink("..", c() / "UP");
    fs::create_directory_symlink("../../outside", c() / "DIR" / "Out");
    if (driveBefore_.empty()) driveBefore_ = DriveEntries();
  }

  void Check() const {
    HostDrives::Check();
    for (const std::string& entry : DriveEntries()) {
      if (driveBefore_.count(entry)) continue;
      fuzz::Require(IsUpperDosName(fs::path(entry).filename().string()),
                    "a new host entry has its upper-case DOS name");
    }
  }

 private:
  // Every entry of the drives' directories, links not followed, relative to the host directory.
  std::set<std::string> DriveEntries() const {
    std::set<std::string> entries;
    for (const fs::path& drive : {a(), c()})
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive))
        entries.insert(fs::relative(entry.path(), root()).string());
    return entries;
  }

  std::set<std::string> driveBefore_;
};

Host& TheHost() {
  static Host host;
  return host;
}

void Run(DosCalls& dos, char operation, const std::string& path, const std::string& second) {
  pc::Regs r;
  switch (operation) {
    case 'o':
      if (std::optional<uint16_t> handle = dos.Open(path, fuzz::kOpenRead)) {
        dos.Read(*handle, kPiece);
        dos.Close(*handle);
      }
      break;
    case 'w':
      if (std::optional<uint16_t> handle = dos.Open(path, fuzz::kOpenWrite)) {
        dos.Write(*handle, kWritten);
        dos.Close(*handle);
      }
      break;
    case 'c':
      if (std::optional<uint16_t> handle = dos.Create(path, 0)) {
        dos.Write(*handle, kWritten);
        dos.Close(*handle);
      }
      break;
    case 'f':
      dos.FindAll(path, fuzz::kSearchEverything, kMaxFound);
      break;
    case 'm':
      dos.Path(pc::kDosMakeDir, path);
      break;
    case 'd':
      dos.Path(pc::kDosChangeDir, path);
      break;
    case 'r':
      dos.Path(pc::kDosRemoveDir, path);
      break;
    case 'n':
      dos.Rename(path, second);
      break;
    case 'x':
      dos.Path(pc::kDosDelete, path);
      break;
    case 'a':
      r.setAl(kGetAttributes);
      dos.Path(pc::kDosAttributes, path, r);
      break;
    case 's':
      r.setAl(kSetAttributes);
      r.cx = path.size() % 2 ? kReadOnly : 0;
      dos.Path(pc::kDosAttributes, path, r);
      break;
    case 'v':
      if (!path.empty()) {
        r.setDl(uint8_t((path[0] & 0x1F) - 1));
        dos.Call(pc::kDosSelectDrive, r);
      }
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = TheHost();
  host.Reset();

  pc::MachineConfig config;
  config.drives = {testsupport::Diskette('A', {testsupport::Disk(host.a(), "FUZZ")}),
                   testsupport::Fixed('C', host.c())};
  config.startDrive = 'C';
  config.video = pc::VideoKind::None;  // DOS alone: a machine without video boots far faster

  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The run's changes reach the host when it ends, before the machine goes.
  pc::Machine machine(config);
  try {
    DosCalls dos(machine);
    for (size_t done = 0; !input.empty() && done < kMaxOperations; ++done) {
      const size_t end = std::min(input.find(kLineEnd), input.size());
      const std::string_view line = input.substr(0, end);
      input.remove_prefix(std::min(end + 1, input.size()));
      if (line.empty()) continue;
      const std::string_view arguments = line.substr(1);
      const size_t split = std::min(arguments.find(kSecondName), arguments.size());
      const std::string path(arguments.substr(0, split));
      const std::string second(arguments.substr(std::min(split + 1, arguments.size())));
      Run(dos, line[0], path, second);
    }
  } catch (const pc::ProgramExit&) {
    // The program's own end is a normal end of a run.
  }
  machine.dos().files().CommitChanges();
  host.Check();
  return 0;
}
