#include "host/option_values.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/code_page_437.h"
#include "host/medium_check.h"
#include "pc/dos/disk_image_partitions.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr char kAssign = '=';
// Before a medium: the diskette's write-protect tab is closed.
constexpr char kWritable = '+';
constexpr uint64_t kKilobyte = 1024;
constexpr uint64_t kMegabyte = 1024 * 1024;
// Between a hard-disk image and the number of its partition.
constexpr char kPartitionMark = '@';
constexpr char kFirstFurtherDrive = 'D';
constexpr char kLastDrive = 'Z';
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelByte = 0x7F;
// Characters DOS does not allow in a volume label.
constexpr std::string_view kLabelForbidden = "*?/\\|.,;:+=<>[]\"";

struct VideoName {
  std::string_view name;
  pc::VideoKind kind;
};
constexpr VideoName kVideoNames[] = {
    {"vga", pc::VideoKind::Vga},          {"mcga", pc::VideoKind::Mcga},
    {"ega", pc::VideoKind::Ega},          {"ega-mono", pc::VideoKind::EgaMono},
    {"ega-cga", pc::VideoKind::EgaCga},   {"cga", pc::VideoKind::Cga},
    {"mda", pc::VideoKind::Mda},          {"hgc", pc::VideoKind::Hgc},
    {"hgc-plus", pc::VideoKind::HgcPlus}, {"incolor", pc::VideoKind::InColor},
    {"mda+cga", pc::VideoKind::MdaCga},
};

struct DosVersionName {
  std::string_view name;
  uint16_t version;
};
constexpr DosVersionName kDosVersions[] = {{"5.00", 500}, {"3.30", 330}, {"2.11", 211}};

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(uint8_t(c)));
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(uint8_t(c)));
  return out;
}

bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return uint8_t(c) < kFirstPrintable || uint8_t(c) == kDelByte; });
}

// Host text for the virtual DOS: code page 437 without control characters.
std::string DosText(std::string_view text, std::string_view what) {
  std::optional<std::string> dos = Utf8ToCp437(text);
  if (!dos) throw UsageError(std::string(what) + " has a character code page 437 does not have");
  if (HasControl(*dos)) throw UsageError(std::string(what) + " has a control character");
  return *dos;
}

// "X=REST" with X a letter: the upper-case letter and REST.
std::pair<char, std::string_view> LetterAssignment(std::string_view text, std::string_view form) {
  if (text.size() < 2 || !std::isalpha(uint8_t(text[0])) || text[1] != kAssign)
    throw UsageError(Quoted(text) + " is not of the form " + std::string(form));
  return {char(std::toupper(uint8_t(text[0]))), text.substr(2)};
}

std::string VolumeLabel(std::string_view label, std::string_view medium) {
  const std::string what = "medium " + Quoted(medium) + ": ";
  if (label.empty()) throw UsageError(what + "the volume label is empty");
  if (label.size() > kMaxVolumeLabel)
    throw UsageError(what + "the volume label is longer than " + std::to_string(kMaxVolumeLabel) +
                     " characters");
  for (char c : label) {
    if (uint8_t(c) < kFirstPrintable || uint8_t(c) >= kDelByte ||
        kLabelForbidden.find(c) != std::string_view::npos)
      throw UsageError(what + "the volume label has a character DOS does not allow");
  }
  // DOS keeps labels in upper case.
  return Upper(label);
}

// A FAT diskette image: a file that cannot be one is a usage error; whether the volume in it is
// sound is the virtual DOS's business, and a damaged one is a disk DOS cannot read.
pc::MediumConfig ImageMedium(const fs::path& image, std::string_view name) {
  if (const std::string problem = ImageProblem(image); !problem.empty())
    throw UsageError("medium " + Quoted(name) + ": " + problem);
  std::error_code ec;
  pc::MediumConfig medium;
  medium.hostPath = fs::absolute(image, ec);
  medium.kind = pc::MediumKind::Image;
  medium.writeProtected = true;
  return medium;
}

// A medium of form DIR, LABEL=DIR or IMAGE, write-protected; text is the medium as the user gave
// it, which the messages name.
pc::MediumConfig MediumOfForm(std::string_view form, std::string_view text) {
  std::error_code ec;
  const fs::path whole{std::string(form)};
  // The whole text first: a directory may well have '=' in its name.
  const fs::file_status status = fs::status(whole, ec);
  std::string label;
  fs::path dir = whole;
  if (fs::is_regular_file(status)) return ImageMedium(whole, form);
  if (!fs::is_directory(status)) {
    if (fs::exists(status))
      throw UsageError(Quoted(text) + " is neither a directory nor a disk image");
    const size_t assign = form.find(kAssign);
    if (assign == std::string_view::npos)
      throw UsageError("no such directory or disk image: " + Quoted(text));
    const std::string_view rest = form.substr(assign + 1);
    if (fs::is_regular_file(fs::path(std::string(rest)), ec))
      throw UsageError("medium " + Quoted(text) +
                       ": a disk image has its own volume label, none can be given with it");
    label = VolumeLabel(form.substr(0, assign), text);
    dir = ExistingDirectory(rest, "medium " + Quoted(text));
  }
  if (const std::string problem = DirectoryProblem(dir); !problem.empty())
    throw UsageError("medium " + Quoted(text) + ": the directory " + problem);
  pc::MediumConfig medium;
  medium.hostPath = fs::absolute(dir, ec);
  medium.label = label;
  medium.writeProtected = true;
  return medium;
}

}  // namespace

fs::path ExistingDirectory(std::string_view text, std::string_view what) {
  std::error_code ec;
  const fs::path path{std::string(text)};
  if (!text.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec))
    throw UsageError(std::string(what) + ": not a directory: " + Quoted(text));
  if (text.empty() || !fs::is_directory(path, ec))
    throw UsageError(std::string(what) + ": no such directory: " + Quoted(text));
  return fs::absolute(path, ec);
}

pc::MediumConfig ParseMedium(std::string_view text) {
  // A name that exists stands for itself, so that a directory whose name starts with '+' is
  // still reachable (and "++DIR" makes it writable). A '+' cannot start a volume label, so
  // "+LABEL=DIR" has one reading only.
  std::error_code ec;
  if (text.empty() || text.front() != kWritable || fs::exists(fs::path(std::string(text)), ec))
    return MediumOfForm(text, text);
  pc::MediumConfig medium = MediumOfForm(text.substr(1), text);
  medium.writeProtected = false;
  return medium;
}

FixedDisk ParseFixedDisk(std::string_view text, std::string_view what) {
  std::error_code ec;
  const std::string whole(text);
  FixedDisk disk;
  if (text.empty() || fs::is_directory(whole, ec)) {
    disk.dir = ExistingDirectory(text, what);
    return disk;
  }
  // The whole name first: an image may have '@' in its name.
  std::string image = whole;
  int partition = pc::kFirstFatPartition;
  const size_t mark = whole.rfind(kPartitionMark);
  if (!fs::exists(whole, ec) && mark != std::string::npos && mark + 2 == whole.size() &&
      whole[mark + 1] >= '1' && whole[mark + 1] <= '0' + pc::kLastPrimaryPartition) {
    image = whole.substr(0, mark);
    partition = whole[mark + 1] - '0';
  } else if (!fs::exists(whole, ec) && mark != std::string::npos &&
             fs::is_regular_file(whole.substr(0, mark), ec)) {
    throw UsageError(std::string(what) + ": " + Quoted(whole) + ": the partitions are @1 to @" +
                     std::to_string(pc::kLastPrimaryPartition));
  }
  if (!fs::exists(image, ec))
    throw UsageError(std::string(what) + ": no such directory or disk image: " + Quoted(whole));
  if (!fs::is_regular_file(image, ec))
    throw UsageError(std::string(what) + ": " + Quoted(whole) +
                     " is neither a directory nor a disk image");
  const std::string name = "disk image " + Quoted(image);
  const int fd = open(image.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0) close(fd);
    throw UsageError(std::string(what) + ": cannot read " + name);
  }
  const pc::VolumeLookup lookup = pc::FindFatVolume(fd, uint64_t(info.st_size), partition);
  close(fd);
  if (!lookup.found) throw UsageError(std::string(what) + ": " + name + " " + lookup.problem);
  pc::MediumConfig medium;
  medium.hostPath = fs::absolute(image, ec);
  medium.kind = pc::MediumKind::Image;
  medium.writeProtected = false;
  medium.partition = partition;
  disk.image = medium;
  return disk;
}

DriveAssignment ParseDriveAssignment(std::string_view text) {
  auto [letter, disk] = LetterAssignment(text, "X=DISK");
  if (letter < kFirstFurtherDrive || letter > kLastDrive)
    throw UsageError("--drive " + Quoted(text) + ": further drives are D: to Z:");
  return {letter, ParseFixedDisk(disk, "--drive " + std::string(1, letter))};
}

DriveCapacity ParseDriveCapacity(std::string_view text) {
  auto [letter, size] = LetterAssignment(text, "X=SIZE");
  return {letter, ParseSize(size)};
}

uint64_t ParseSize(std::string_view text) {
  uint64_t unit = 1;
  std::string_view digits = text;
  if (!digits.empty()) {
    const char suffix = char(std::toupper(uint8_t(digits.back())));
    if (suffix == 'K') unit = kKilobyte;
    if (suffix == 'M') unit = kMegabyte;
    if (unit != 1) digits.remove_suffix(1);
  }
  const std::string bad = "size " + Quoted(text) + " is not a number of bytes, K or M";
  if (digits.empty()) throw UsageError(bad);
  uint64_t value = 0;
  const uint64_t limit = std::numeric_limits<uint64_t>::max() / unit;
  for (char c : digits) {
    if (c < '0' || c > '9') throw UsageError(bad);
    if (value > (limit - uint64_t(c - '0')) / 10)
      throw UsageError("size " + Quoted(text) + " is too large");
    value = value * 10 + uint64_t(c - '0');
  }
  if (value == 0) throw UsageError("size " + Quoted(text) + " is zero");
  return value * unit;
}

pc::VideoKind ParseVideoKind(std::string_view text) {
  const std::string name = Lower(text);
  for (const VideoName& v : kVideoNames)
    if (v.name == name) return v.kind;
  throw UsageError("--video " + Quoted(text) + ": the kinds are " + VideoKindNames());
}

std::string VideoKindNames() {
  std::string names;
  for (const VideoName& v : kVideoNames) {
    if (!names.empty()) names += ", ";
    names += v.name;
  }
  return names;
}

uint16_t ParseDosVersion(std::string_view text) {
  for (const DosVersionName& v : kDosVersions)
    if (v.name == text) return v.version;
  std::string names;
  for (const DosVersionName& v : kDosVersions)
    names += (names.empty() ? "" : ", ") + std::string(v.name);
  throw UsageError("--dos " + Quoted(text) + ": the versions are " + names);
}

void ApplyEnvironmentSetting(std::vector<std::string>& environment, std::string_view text) {
  const size_t assign = text.find(kAssign);
  if (assign == std::string_view::npos || assign == 0)
    throw UsageError("--set " + Quoted(text) + " is not of the form NAME=VALUE");
  const std::string what = "--set " + Quoted(text);
  const std::string name = Upper(DosText(text.substr(0, assign), what));
  const std::string value = DosText(text.substr(assign + 1), what);
  const std::string prefix = name + kAssign;
  std::erase_if(environment, [&](const std::string& entry) {
    return Upper(entry.substr(0, prefix.size())) == prefix;
  });
  if (!value.empty()) environment.push_back(prefix + value);
}

std::string BuildCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments)
    tail += ' ' + DosText(argument, "a program argument");
  if (tail.size() > kMaxCommandTail)
    throw UsageError("the program arguments are longer than DOS allows (" +
                     std::to_string(kMaxCommandTail) + " characters)");
  return tail;
}

}  // namespace host
