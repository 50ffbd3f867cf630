#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "host/build_commit.h"
#include "host/exit_status.h"
#include "host/option_values.h"
#include "host/program_identity.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr char kScriptFilePrefix = '@';
constexpr const char* kVscreenVariable = "VSCREEN";
constexpr char kDriveA = 'A';
constexpr char kDriveB = 'B';
constexpr char kDriveC = 'C';

constexpr const char* kFooter =
    R"(A MEDIUM is a directory, LABEL=DIRECTORY for a directory with a volume label,
or a FAT12/FAT16 diskette image file (with its own label). Every diskette is
write-protected; a + before a MEDIUM (+DIRECTORY, +LABEL=DIRECTORY, +IMAGE)
makes that one writable. A DISK is a directory, or a FAT12/FAT16 hard-disk
image: IMAGE (a whole volume, or the first FAT12/FAT16 primary partition of its
MBR) or IMAGE@N (primary partition N, 1-4). A writable drive (C:, --drive,
+MEDIUM) needs its own directory or image. The program runs as A:\INSTMENU.EXE
with drive A: current.

Key scripts: characters are typed as they stand; line breaks are ignored. Braces
name other keys and actions: {Enter} {Esc} {Tab} {Shift-Tab} {Backspace} {Up}
{Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}...{F10}
{Ctrl-Left} {Ctrl-Right} {Ctrl-Home} {Ctrl-End} {Ctrl-PgUp} {Ctrl-PgDn}
{Ctrl-A}...{Ctrl-Z}, {{ for a brace, {disk A 2} (insert the second medium of A:),
{disk A none} (empty the drive), {screen FILE} (write the screen now),
{poll N} (release the next item after N keyboard polls, busy or not).
Items go out one at a time, when the program waits for input.

In the terminal, the line below the screen names each diskette drive's medium;
F12, or Ctrl-D where the terminal takes F12 for itself, opens a list to change
it. The screen needs 80x26 (80x25 without that line); a smaller terminal gets a
notice and no key reaches the program until it is enlarged. ESCDELAY sets how
long Esc waits for the rest of a key's sequence (milliseconds; 100).

The program's changes to the drives are saved all at once when it ends by
itself; a run stopped by a signal, or one that ran out of keys, changes nothing.
A writable image keeps the run's changes in a journal beside it until then. A
writable drive is one run's at a time; the next start finishes or drops what a
killed run left.

Exit status: the program's own (0 or 1), or 1 when a screen file could not be
written; 2 for a usage error or a drive in use;
3 when a headless run needed a key after its script was used up (nothing saved);
4 when the program ended but its changes could not be saved.)";

struct RawOptions {
  std::vector<std::string> driveA, driveB, drives, capacities, settings, arguments;
  std::string driveC, video = "vga", dos = "5.00", keys, screen, sound = "bell";
  bool headless = false;
};

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

SoundMode ParseSound(const std::string& text) {
  if (text == "bell") return SoundMode::Bell;
  if (text == "off") return SoundMode::Off;
  throw UsageError("--sound " + Quoted(text) + ": the choices are bell, off");
}

std::string TooLong(const std::string& what) {
  return what + " is longer than the " + std::to_string(kMaxKeyScriptBytes) +
         " bytes a key script may have";
}

std::string CannotRead(const std::string& what) {
  return "cannot read " + what + ": " + std::strerror(errno);
}

// A key script file is a regular file: a device or a pipe may never end, and a directory reads as
// nothing. It is looked at before it is opened, since opening a device can do things of its own,
// and again once open, in case the name has changed hands meanwhile. Reading stops one byte past
// the limit, so a file that grows as it is read costs no more.
std::string ReadScriptFile(const std::string& name) {
  const std::string what = "key script " + Quoted(name);
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) throw UsageError(CannotRead(what));
  if (!S_ISREG(info.st_mode)) throw UsageError(what + " is not a regular file");
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw UsageError(CannotRead(what));
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &info) != 0) throw UsageError(CannotRead(what));
  if (!S_ISREG(info.st_mode)) throw UsageError(what + " is not a regular file");
  if (uint64_t(info.st_size) > kMaxKeyScriptBytes) throw UsageError(TooLong(what));
  std::string text;
  char buffer[64 * 1024];
  while (text.size() <= kMaxKeyScriptBytes) {
    const size_t wanted = std::min(sizeof buffer, kMaxKeyScriptBytes + 1 - text.size());
    const ssize_t got = read(fd, buffer, wanted);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw UsageError(CannotRead(what));
    }
    text.append(buffer, size_t(got));
  }
  if (text.size() > kMaxKeyScriptBytes) throw UsageError(TooLong(what));
  return text;
}

std::vector<ScriptItem> LoadScript(const std::string& keys) {
  if (keys.empty()) return {};
  std::string text = keys;
  std::string source = "--keys";
  if (keys.front() == kScriptFilePrefix) {
    const std::string name = keys.substr(1);
    text = ReadScriptFile(name);
    source = "key script " + Quoted(name);
  } else if (keys.size() > kMaxKeyScriptBytes) {
    throw UsageError(TooLong(source));
  }
  try {
    return ParseKeyScript(text);
  } catch (const KeyScriptError& e) {
    throw UsageError(source + ", " + e.what());
  }
}

// A file the host will write: its directory must exist and it must not be a directory itself.
void CheckOutputFile(const fs::path& file, const std::string& what) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  if (file.empty() || fs::is_directory(absolute, ec) ||
      !fs::is_directory(absolute.parent_path(), ec))
    throw UsageError(what + ": cannot write a file " + Quoted(file.string()));
}

const pc::DriveConfig* FindDrive(const pc::MachineConfig& config, char letter) {
  for (const pc::DriveConfig& d : config.drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

void CheckScript(const std::vector<ScriptItem>& script, const pc::MachineConfig& config) {
  for (const ScriptItem& item : script) {
    if (const auto* disk = std::get_if<ScriptDisk>(&item)) {
      const pc::DriveConfig* drive = FindDrive(config, disk->drive);
      const std::string what = "--keys: {disk " + std::string(1, disk->drive) + " ...}: ";
      if (!drive || drive->kind != pc::DriveKind::Diskette)
        throw UsageError(what + "drive " + std::string(1, disk->drive) + ": is no diskette drive");
      if (disk->medium >= int(drive->media.size()))
        throw UsageError(what + "the drive has " + std::to_string(drive->media.size()) +
                         " media, not " + std::to_string(disk->medium + 1));
    } else if (const auto* screen = std::get_if<ScriptScreen>(&item)) {
      CheckOutputFile(screen->file, "--keys: {screen ...}");
    }
  }
}

pc::DriveConfig DisketteDrive(char letter, const std::vector<std::string>& media) {
  pc::DriveConfig drive;
  drive.letter = letter;
  drive.kind = pc::DriveKind::Diskette;
  for (const std::string& m : media) drive.media.push_back(ParseMedium(m));
  drive.inserted = 0;
  return drive;
}

pc::DriveConfig FixedDrive(char letter, const FixedDisk& disk) {
  pc::DriveConfig drive;
  drive.letter = letter;
  drive.kind = pc::DriveKind::Fixed;
  drive.hostDir = disk.dir;
  drive.image = disk.image;
  return drive;
}

// What one drive reaches on the host: a fixed disk's directory or one medium of a diskette drive.
struct HostPlace {
  char letter;
  fs::path path;  // canonical, so that links in the user's paths do not hide a shared place
  bool fixed;
  bool writable;
};

std::vector<HostPlace> HostPlaces(const pc::MachineConfig& config) {
  std::vector<HostPlace> places;
  auto add = [&](char letter, const fs::path& path, bool fixed, bool writable) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    // The path was there a moment ago; if it has gone, its own spelling is the best there is.
    if (ec) canonical = path.lexically_normal();
    places.push_back({letter, canonical, fixed, writable});
  };
  for (const pc::DriveConfig& d : config.drives) {
    if (d.kind == pc::DriveKind::Fixed)
      add(d.letter, d.image ? d.image->hostPath : d.hostDir, true, true);
    for (const pc::MediumConfig& m : d.media) add(d.letter, m.hostPath, false, !m.writeProtected);
  }
  return places;
}

// Whether one path is the other or lies inside it.
bool Nested(const fs::path& a, const fs::path& b) {
  auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return ai == a.end() || bi == b.end();
}

// A drive that writes to host files another drive reads or writes changes them behind that
// drive's back, so every writable place must be apart from every other drive's. Read-only
// diskettes inside or around a fixed disk are allowed: the fixed disk is then the only writer,
// and a distribution kept below drive C: is a common layout. Media of one drive are never in it
// at once, so they may overlap.
void CheckSharedHostFiles(const pc::MachineConfig& config) {
  const std::vector<HostPlace> places = HostPlaces(config);
  for (size_t j = 0; j < places.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      const HostPlace& p = places[j];
      const HostPlace& q = places[i];
      if (p.letter == q.letter || !(p.writable || q.writable)) continue;
      const bool readOnlyBesideFixed = (p.fixed && !q.writable) || (q.fixed && !p.writable);
      if (readOnlyBesideFixed || !Nested(p.path, q.path)) continue;
      throw UsageError("drive " + std::string(1, p.letter) + ": (" + p.path.string() +
                       ") and drive " + std::string(1, q.letter) + ": (" + q.path.string() +
                       ") share host files; a writable drive needs a directory of its own");
    }
  }
}

HostOptions Build(const RawOptions& raw, const std::optional<std::string>& hostVscreen) {
  HostOptions options;
  pc::MachineConfig& config = options.machine;
  config.drives.push_back(DisketteDrive(kDriveA, raw.driveA));
  if (!raw.driveB.empty()) config.drives.push_back(DisketteDrive(kDriveB, raw.driveB));
  config.drives.push_back(FixedDrive(kDriveC, ParseFixedDisk(raw.driveC, "-C")));
  std::vector<pc::DriveConfig> further;
  for (const std::string& text : raw.drives) {
    const DriveAssignment a = ParseDriveAssignment(text);
    if (FindDrive(config, a.letter) ||
        std::any_of(further.begin(), further.end(), [&](auto& d) { return d.letter == a.letter; }))
      throw UsageError("--drive: drive " + std::string(1, a.letter) + ": is given twice");
    further.push_back(FixedDrive(a.letter, a.disk));
  }
  std::sort(further.begin(), further.end(), [](auto& x, auto& y) { return x.letter < y.letter; });
  config.drives.insert(config.drives.end(), further.begin(), further.end());
  CheckSharedHostFiles(config);

  std::vector<char> capacityGiven;
  for (const std::string& text : raw.capacities) {
    const DriveCapacity c = ParseDriveCapacity(text);
    const std::string drive = "drive " + std::string(1, c.letter) + ":";
    auto it = std::find_if(config.drives.begin(), config.drives.end(),
                           [&](const pc::DriveConfig& d) { return d.letter == c.letter; });
    if (it == config.drives.end()) throw UsageError("--capacity: there is no " + drive);
    if (std::find(capacityGiven.begin(), capacityGiven.end(), c.letter) != capacityGiven.end())
      throw UsageError("--capacity: " + drive + " is given twice");
    capacityGiven.push_back(c.letter);
    it->capacity = c.bytes;
  }

  config.video = ParseVideoKind(raw.video);
  config.dosVersion = ParseDosVersion(raw.dos);
  // The host's VSCREEN comes first, so that --set can still change it.
  if (hostVscreen) {
    try {
      ApplyEnvironmentSetting(config.environment,
                              std::string(kVscreenVariable) + "=" + *hostVscreen);
    } catch (const UsageError& e) {
      throw UsageError(std::string("the host's ") + kVscreenVariable +
                       " cannot go to DOS: " + e.what());
    }
  }
  for (const std::string& text : raw.settings) ApplyEnvironmentSetting(config.environment, text);
  config.commandTail = BuildCommandTail(raw.arguments);

  options.script = LoadScript(raw.keys);
  CheckScript(options.script, config);
  options.headless = raw.headless;
  options.sound = ParseSound(raw.sound);
  if (!raw.screen.empty()) {
    CheckOutputFile(raw.screen, "--screen");
    options.screenFile = fs::path(raw.screen);
  }
  return options;
}

std::string VersionText() {
  std::string text = std::string(kProgramName) + " " + INSTMENU_VERSION;
  if (*kBuildCommit) text += std::string(" (commit ") + kBuildCommit + ")";
  return text;
}

ParsedCommandLine UsageFailure(const std::string& message) {
  ParsedCommandLine result;
  result.exitStatus = kExitUsage;
  result.error =
      std::string(kProgramName) + ": " + message + "\nRun with --help for more information.\n";
  return result;
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const std::optional<std::string>& hostVscreen) {
  RawOptions raw;
  CLI::App app{"Runs the installer on a virtual PC whose drives are host directories.",
               kProgramName};
  app.footer(kFooter);
  app.add_option(
         "-A,--drive-a", raw.driveA,
         "media for diskette drive A:, in swap order, the first inserted; a +MEDIUM is writable")
      ->required()
      ->type_name("MEDIUM");
  app.add_option("-B,--drive-b", raw.driveB,
                 "the same for B: (without -B the machine has one diskette drive)")
      ->type_name("MEDIUM");
  app.add_option("-C,--drive-c", raw.driveC,
                 "drive C: (nothing is written elsewhere): a host directory, or a FAT "
                 "hard-disk image (IMAGE, IMAGE@N for partition N)")
      ->required()
      ->type_name("DISK");
  app.add_option("--drive", raw.drives, "further fixed disks D: to Z:, each a DISK as for -C")
      ->type_name("X=DISK")
      ->allow_extra_args(false);
  app.add_option("--capacity", raw.capacities,
                 "give drive X a capacity (e.g. 1440K, 20M); writes past it come back short")
      ->type_name("X=SIZE")
      ->allow_extra_args(false);
  app.add_option("--video", raw.video, VideoKindNames() + " (default vga)")->type_name("KIND");
  app.add_option("--dos", raw.dos, "5.00 (default), 3.30, 2.11")->type_name("VERSION");
  app.add_option("--set", raw.settings, "an environment variable of the virtual DOS (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app.add_option("--keys", raw.keys, "keys typed before the keyboard (or @FILE); 1 MiB at most")
      ->type_name("SCRIPT");
  app.add_flag("--headless", raw.headless, "no terminal: run on the key script alone");
  app.add_option("--screen", raw.screen,
                 "write the last screen to FILE when the program ends: text, or with its "
                 "colours for FILE.ans (terminal) and FILE.html (a web page)")
      ->type_name("FILE");
  app.add_option("--sound", raw.sound,
                 "what the program's tones do in a terminal: bell (the terminal's bell, the "
                 "default) or off")
      ->type_name("bell|off");
  app.add_option("program-arguments", raw.arguments, "the program's arguments, after --")
      ->type_name("ARG");
  app.set_version_flag("--version", VersionText());

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() != 0) return UsageFailure(e.what());
    // --help and --version.
    std::ostringstream out, err;
    ParsedCommandLine result;
    result.exitStatus = app.exit(e, out, err);
    result.output = out.str();
    result.error = err.str();
    return result;
  }
  try {
    ParsedCommandLine result;
    result.options = Build(raw, hostVscreen);
    return result;
  } catch (const UsageError& e) {
    return UsageFailure(e.what());
  }
}

}  // namespace host
