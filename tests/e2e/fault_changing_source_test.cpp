// A source file that another program writes to while the real instmenu copies it, headless. The
// copy has no way to take both halves for one file: it reports a disk error, leaves no copy and
// records the copy task as not done.
//
// The test stops the program in the middle of the file and changes the file meanwhile: at a
// given keyboard poll of the copy (between two 16 KB pieces, the file open), the key script
// writes the screen to a named pipe that the test has filled, so the program waits in that write
// until the test, having changed the file, empties the pipe. So the change always falls at the
// same point of the copy, however fast either side runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, the three answers (with the directory created), the confirmation and the copy task.
constexpr const char* kToTheCopy = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// The first poll of the copy comes before its first file, ZOLT.EXE (70,000 bytes); the third
// follows the second piece read: 32 KB of the file have been read and its first chunk is not.
constexpr int kPollInTheFile = 3;
// The error box closed, Esc in the main menu, Ok at the exit question.
constexpr const char* kLeave = "{Enter}{Esc}{Enter}";
constexpr const char* kFirstFile = "ZOLT.EXE";
constexpr off_t kFirstFileSize = 70000;
constexpr const char* kDiskError = "Disk error encountered, or required file not";
constexpr const char* kCopyNotDone = "F-Option 0\r\n";
constexpr const char* kFreshConfiguration = "Vorlan INI File Version 4.00\r\n";
constexpr auto kDeadline = std::chrono::seconds(30);

// A named pipe whose buffer is full: a program that writes to it waits until Drain.
class FullPipe {
 public:
  explicit FullPipe(const fs::path& path) : path_(path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opened for reading first, so that neither open waits for the other end.
    // Neither end is passed on to the program, which must open the pipe itself.
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader_, 0);
    EXPECT_GE(writer, 0);
    const std::string block(4096, 'x');
    ssize_t written = 0;
    while ((written = write(writer, block.data(), block.size())) > 0) filled_ += size_t(written);
    close(writer);
  }
  ~FullPipe() {
    if (reader_ >= 0) close(reader_);
  }

  // Whether process pid holds the pipe open.
  bool OpenedBy(pid_t pid) const {
    struct stat pipe {};
    if (stat(path_.c_str(), &pipe) != 0) return false;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      struct stat target {};
      if (stat(fd.path().c_str(), &target) == 0 && target.st_dev == pipe.st_dev &&
          target.st_ino == pipe.st_ino)
        return true;
    }
    return false;
  }

  // Reads everything until the last writer has closed the pipe; what came after the bytes that
  // filled it.
  std::string Drain() {
    fcntl(reader_, F_SETFL, fcntl(reader_, F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(reader_, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
    return bytes.size() > filled_ ? bytes.substr(filled_) : std::string();
  }

 private:
  fs::path path_;
  int reader_ = -1;
  size_t filled_ = 0;
};

struct Change {
  const char* what;
  void (*apply)(int fd);
};

const std::string kNewBytes = "written by another program";

const Change kChanges[] = {
    {"the file grows",
     [](int fd) {
       ASSERT_EQ(pwrite(fd, kNewBytes.data(), kNewBytes.size(), kFirstFileSize),
                 ssize_t(kNewBytes.size()));
     }},
    // Same size: only the file's time tells; the bytes changed lie in the part not read yet.
    {"the file is rewritten in place",
     [](int fd) {
       ASSERT_EQ(pwrite(fd, kNewBytes.data(), kNewBytes.size(), 40000), ssize_t(kNewBytes.size()));
     }},
    {"the file is cut short", [](int fd) { ASSERT_EQ(ftruncate(fd, 40000), 0); }},
};

TEST(ChangingSource, AFileWrittenToDuringItsCopyIsADiskError) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    SampleInstall run;
    const fs::path source = run.Disk(0) / kFirstFile;
    const fs::path pause = run.tmp.path() / "pause.txt";
    FullPipe pipe(pause);

    std::vector<std::string> args = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i)
      args.push_back(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
    args.insert(args.end(),
                {"-C", run.C().string(), "--headless", "--keys",
                 std::string(kToTheCopy) + "{poll " + std::to_string(kPollInTheFile) + "}{screen " +
                     pause.string() + "}{screen " + run.ScreenFile("seen") + "}" + kLeave,
                 "--screen", run.ScreenFile("last-screen.txt")});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const fs::path output = run.tmp.path() / "output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The program is held in the middle of the file once it has the pipe open.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    bool ended = false;
    while (!pipe.OpenedBy(pid) && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (ended || !pipe.OpenedBy(pid)) {
      if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      FAIL() << "the program never reached the pipe: " << run.LastScreen();
    }
    const int fd = open(source.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    change.apply(fd);
    close(fd);
    const std::string held = pipe.Drain();
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(ScreenShows(held, "Currently copying: zolt.exe")) << held;

    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.LastScreen();
    EXPECT_EQ(ReadHostFile(output), kNotDoneOutput);
    EXPECT_TRUE(ScreenShows(run.Screen("seen"), kDiskError)) << run.Screen("seen");
    EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / kFirstFile));
    EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
    EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "ZOLT.INI"), kFreshConfiguration);
    EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find(kCopyNotDone), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
