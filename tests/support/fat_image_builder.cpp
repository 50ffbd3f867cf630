#include "support/fat_image_builder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// NOLINTNEXTLINE(readability-redundant-declaration): POSIX has the program declare it
extern char** environ;

namespace testsupport {

namespace {

constexpr const char* kSkipCheck = "MTOOLS_SKIP_CHECK=1";
constexpr const char* kImageDrive = "::";
constexpr int kTmYearBase = 1900;
constexpr const char* kSystemProgramDirectories[] = {"/usr/sbin", "/sbin"};

std::string Joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
  return text;
}

// The program's path: on PATH, or where Debian keeps mkfs.fat, which an ordinary user's PATH
// often leaves out.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> dirs;
  const char* path = getenv("PATH");
  std::stringstream entries(path ? path : "");
  for (std::string dir; std::getline(entries, dir, ':');)
    if (!dir.empty()) dirs.push_back(dir);
  for (const char* dir : kSystemProgramDirectories) dirs.push_back(dir);
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error("cannot find " + name + " (run scripts/setup.sh)");
}

}  // namespace

void RunTool(const std::vector<std::string>& argv) {
  std::string output;
  if (RunToolStatus(argv, output) != 0)
    throw std::runtime_error(Joined(argv) + " failed:\n" + output);
}

int RunToolStatus(const std::vector<std::string>& argv, std::string& output) {
  const std::string program = FindProgram(argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(kSkipCheck));
  env.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No tool may wait for an answer: mtools asks on a name clash when it has a terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  output.clear();
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, size_t(n));
  }
  close(out[0]);
  if (spawned != 0)
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FatImageBuilder::FatImageBuilder(std::filesystem::path image, uint32_t kilobytes,
                                 const std::vector<std::string>& mkfsOptions)
    : image_(std::move(image)) {
  std::filesystem::remove(image_);
  std::vector<std::string> argv = {"mkfs.fat"};
  argv.insert(argv.end(), mkfsOptions.begin(), mkfsOptions.end());
  argv.insert(argv.end(), {"-C", image_.string(), std::to_string(kilobytes)});
  RunTool(argv);
}

FatImageBuilder& FatImageBuilder::AddFile(const std::string& dosPath, const std::string& contents,
                                          std::optional<time_t> modified) {
  std::filesystem::path staged = staging_.Write("f" + std::to_string(staged_++), contents);
  std::vector<std::string> argv = {"mcopy", "-i", image_.string(), "-o"};
  if (modified) {
    timespec times[2] = {{*modified, 0}, {*modified, 0}};
    if (utimensat(AT_FDCWD, staged.c_str(), times, 0) != 0)
      throw std::runtime_error("utimensat: " + std::string(std::strerror(errno)));
    argv.push_back("-m");
  }
  argv.insert(argv.end(), {staged.string(), kImageDrive + dosPath});
  RunTool(argv);
  return *this;
}

FatImageBuilder& FatImageBuilder::MakeDirectory(const std::string& dosPath) {
  RunTool({"mmd", "-i", image_.string(), kImageDrive + dosPath});
  return *this;
}

FatImageBuilder& FatImageBuilder::SetAttributes(const std::string& dosPath,
                                                const std::vector<std::string>& flags) {
  std::vector<std::string> argv = {"mattrib", "-i", image_.string()};
  argv.insert(argv.end(), flags.begin(), flags.end());
  argv.push_back(kImageDrive + dosPath);
  RunTool(argv);
  return *this;
}

FatImageBuilder& FatImageBuilder::SetLabel(const std::string& label) {
  RunTool({"mlabel", "-i", image_.string(), kImageDrive + label});
  return *this;
}

FatImageBuilder& FatImageBuilder::Delete(const std::string& dosPath) {
  RunTool({"mdel", "-i", image_.string(), kImageDrive + dosPath});
  return *this;
}

pc::MediumConfig ImageMedium(const std::filesystem::path& image) {
  pc::MediumConfig medium;
  medium.hostPath = image;
  medium.kind = pc::MediumKind::Image;
  medium.writeProtected = true;
  return medium;
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  tm local{};
  local.tm_year = year - kTmYearBase;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}

std::string ReadImage(const std::filesystem::path& image) {
  std::ifstream in(image, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + image.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteImage(const std::filesystem::path& image, const std::string& bytes) {
  std::ofstream out(image, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + image.string());
}

size_t FindSlot(const std::string& bytes, const std::string& fcbName) {
  constexpr size_t kSlotBytes = 32;
  for (size_t at = 0; at + kSlotBytes <= bytes.size(); at += kSlotBytes)
    if (bytes.compare(at, fcbName.size(), fcbName) == 0) return at;
  throw std::runtime_error("no directory slot named \"" + fcbName + "\"");
}

void Put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char(value >> 8);
}

uint16_t Get16(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

}  // namespace testsupport
