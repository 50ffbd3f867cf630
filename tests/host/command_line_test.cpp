#include "host/command_line.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/bios_keys.h"
#include "host/exit_status.h"
#include "support/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSmallestDiskette = 160 * 1024;

// Host directories for the drives, and the arguments as a shell would pass them.
class CommandLineTest : public testing::Test {
 protected:
  CommandLineTest() {
    for (const char* dir : {"disk1", "disk2", "disk3", "c", "d", "e", "a=b"})
      fs::create_directory(tmp.path() / dir);
    // Blank, but of a diskette's size: read as that size's standard format.
    tmp.Write("floppy.img", std::string(kSmallestDiskette, '\0'));
    tmp.Write("script.txt", "{Down}\n{Enter}\n");
  }

  std::string At(const std::string& relative) const { return (tmp.path() / relative).string(); }

  ParsedCommandLine Parse(std::vector<std::string> args,
                          const std::optional<std::string>& vscreen = std::nullopt) {
    // "~/" anywhere stands for the test's directory.
    const std::string home = tmp.path().string() + "/";
    for (std::string& a : args)
      for (size_t at; (at = a.find("~/")) != std::string::npos;) a.replace(at, 2, home);
    args.insert(args.begin(), "instmenu");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(int(argv.size()), argv.data(), vscreen);
  }

  testsupport::TempDir tmp;
};

// The process's current directory for one test, against which relative media names are read.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path saved_;
};

TEST_F(CommandLineTest, SmallestCommandLineGivesTheStandardMachine) {
  ParsedCommandLine r = Parse({"-A", "~/disk1", "-C", "~/c"});
  ASSERT_TRUE(r.options) << r.error;
  const pc::MachineConfig& m = r.options->machine;
  ASSERT_EQ(m.drives.size(), 2u);
  EXPECT_EQ(m.drives[0].letter, 'A');
  EXPECT_EQ(m.drives[0].kind, pc::DriveKind::Diskette);
  ASSERT_EQ(m.drives[0].media.size(), 1u);
  EXPECT_EQ(m.drives[0].media[0].hostPath, tmp.path() / "disk1");
  EXPECT_EQ(m.drives[0].media[0].label, "");
  EXPECT_EQ(m.drives[0].inserted, 0);
  EXPECT_EQ(m.drives[1].letter, 'C');
  EXPECT_EQ(m.drives[1].kind, pc::DriveKind::Fixed);
  EXPECT_EQ(m.drives[1].hostDir, tmp.path() / "c");
  EXPECT_EQ(m.video, pc::VideoKind::Vga);
  EXPECT_EQ(m.dosVersion, 500);
  EXPECT_EQ(m.environment, (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"}));
  EXPECT_EQ(m.startDrive, 'A');
  EXPECT_EQ(m.programPath, "A:\\INSTMENU.EXE");
  EXPECT_EQ(m.commandTail, "");
  EXPECT_TRUE(r.options->script.empty());
  EXPECT_FALSE(r.options->headless);
  EXPECT_FALSE(r.options->screenFile);
  EXPECT_EQ(r.options->sound, SoundMode::Bell);
  ParsedCommandLine quiet = Parse({"-A", "~/disk1", "-C", "~/c", "--sound", "off"});
  ASSERT_TRUE(quiet.options) << quiet.error;
  EXPECT_EQ(quiet.options->sound, SoundMode::Off);
}

TEST_F(CommandLineTest, EveryOptionReachesTheConfiguration) {
  ParsedCommandLine r = Parse({"-A",
                               "Zolt 1=~/disk1",
                               "~/disk2",
                               "-B",
                               "~/disk3",
                               "--drive-c",
                               "~/c",
                               "--drive",
                               "e=~/e",
                               "--drive",
                               "D=~/d",
                               "--capacity",
                               "a=1440K",
                               "--capacity",
                               "C=20m",
                               "--capacity",
                               "e=512",
                               "--video",
                               "ega-mono",
                               "--dos",
                               "2.11",
                               "--set",
                               "path=C:\\BIN",
                               "--set",
                               "Mode=caf\xC3\xA9",
                               "--keys",
                               "{Enter}{disk B 1}",
                               "--headless",
                               "--screen",
                               "~/last.txt",
                               "--",
                               "/test",
                               "my.log"},
                              "slow");
  ASSERT_TRUE(r.options) << r.error;
  const pc::MachineConfig& m = r.options->machine;
  std::string letters;
  for (const pc::DriveConfig& d : m.drives) letters += d.letter;
  EXPECT_EQ(letters, "ABCDE");
  ASSERT_EQ(m.drives[0].media.size(), 2u);
  EXPECT_EQ(m.drives[0].media[0].label, "ZOLT 1");  // DOS keeps labels in upper case
  EXPECT_EQ(m.drives[0].media[0].hostPath, tmp.path() / "disk1");
  EXPECT_EQ(m.drives[0].media[1].hostPath, tmp.path() / "disk2");
  EXPECT_EQ(m.drives[1].media[0].hostPath, tmp.path() / "disk3");
  EXPECT_EQ(m.drives[3].hostDir, tmp.path() / "d");
  EXPECT_EQ(m.drives[4].hostDir, tmp.path() / "e");
  EXPECT_EQ(m.drives[0].capacity, 1440u * 1024);
  EXPECT_EQ(m.drives[2].capacity, 20u * 1024 * 1024);
  EXPECT_EQ(m.drives[4].capacity, 512u);
  EXPECT_EQ(m.drives[3].capacity, 0u);
  EXPECT_EQ(m.video, pc::VideoKind::EgaMono);
  EXPECT_EQ(m.dosVersion, 211);
  EXPECT_EQ(m.environment, (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "VSCREEN=slow",
                                                     "PATH=C:\\BIN", "MODE=caf\x82"}));
  EXPECT_EQ(m.commandTail, " /test my.log");
  EXPECT_EQ(r.options->script, (std::vector<ScriptItem>{ScriptKey{0x1C0D}, ScriptDisk{'B', 0}}));
  EXPECT_TRUE(r.options->headless);
  EXPECT_EQ(r.options->screenFile, fs::path(At("last.txt")));
}

TEST_F(CommandLineTest, SmallerCases) {
  // A directory whose own name has '=' is a directory, not a label.
  ParsedCommandLine r = Parse({"-A", "~/a=b", "-C", "~/c", "--keys", "@~/script.txt"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->machine.drives[0].media[0].label, "");
  EXPECT_EQ(r.options->script.size(), 2u);
  // An image file is a medium of its own kind, write-protected, beside directories.
  r = Parse({"-A", "~/floppy.img", "~/disk1", "-C", "~/c"});
  ASSERT_TRUE(r.options) << r.error;
  const std::vector<pc::MediumConfig>& media = r.options->machine.drives[0].media;
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].kind, pc::MediumKind::Image);
  EXPECT_EQ(media[0].hostPath, tmp.path() / "floppy.img");
  EXPECT_TRUE(media[0].writeProtected);
  EXPECT_EQ(media[1].kind, pc::MediumKind::Directory);
  // --set with an empty value removes the variable, the host's VSCREEN included.
  r = Parse({"-A", "~/disk1", "-C", "~/c", "--set", "VSCREEN=", "--set", "comspec="}, "slow");
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->machine.environment, std::vector<std::string>{"PATH=C:\\"});
  // Program arguments without "--" after the single-valued options.
  r = Parse({"-C", "~/c", "-A", "~/disk1", "--video", "cga", "/TEST"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->machine.commandTail, " /TEST");
  // The host's VSCREEN must be fit for DOS, like any other setting.
  r = Parse({"-A", "~/disk1", "-C", "~/c"}, "slow\x01");
  EXPECT_EQ(r.exitStatus, kExitUsage);
  EXPECT_NE(r.error.find("VSCREEN"), std::string::npos) << r.error;
}

TEST_F(CommandLineTest, APlusBeforeADirectoryMediumMakesThatDisketteWritable) {
  fs::create_directory(tmp.path() / "plus");
  fs::create_directory(tmp.path() / "+plus");
  InDirectory here(tmp.path());
  struct Case {
    const char* medium;
    const char* dir;  // what it names, below the test's directory
    const char* label;
    bool writeProtected;
  } cases[] = {
      {"disk1", "disk1", "", true},
      {"+disk1", "disk1", "", false},
      {"Zolt1=disk1", "disk1", "ZOLT1", true},
      {"+Zolt1=disk1", "disk1", "ZOLT1", false},
      {"floppy.img", "floppy.img", "", true},
      // After the '+', a directory whose own name has '=' is still a directory, not a label.
      {"+a=b", "a=b", "", false},
      // A name that exists, '+' and all, is that directory; one more '+' makes it writable.
      {"+plus", "+plus", "", true},
      {"++plus", "+plus", "", false},
  };
  for (const Case& c : cases) {
    ParsedCommandLine r = Parse({"-A", c.medium, "-C", "c"});
    ASSERT_TRUE(r.options) << c.medium << "\n" << r.error;
    const pc::MediumConfig& m = r.options->machine.drives[0].media[0];
    std::error_code ec;
    EXPECT_TRUE(m.hostPath.is_absolute()) << c.medium;
    EXPECT_TRUE(fs::equivalent(m.hostPath, tmp.path() / c.dir, ec)) << c.medium;
    EXPECT_EQ(m.label, c.label) << c.medium;
    EXPECT_EQ(m.writeProtected, c.writeProtected) << c.medium;
  }
}

TEST_F(CommandLineTest, AWritableDriveSharesNoHostFilesWithAnotherDrive) {
  fs::create_directories(tmp.path() / "c" / "sub");
  fs::create_directory(tmp.path() / "c2");
  fs::create_directory_symlink(tmp.path() / "c", tmp.path() / "c-link");
  tmp.Write("disk2/f.img", std::string(kSmallestDiskette, '\0'));
  struct Case {
    std::vector<std::string> args;
    // The start of the usage error, each '~' for the test's directory with its links resolved;
    // nullptr when the drives are fine.
    const char* message;
  } cases[] = {
      // Read-only diskettes may be inside, around or on a fixed disk, and overlap each other.
      {{"-A", "~/c/sub", "-C", "~/c"}, nullptr},
      {{"-A", "~/", "-C", "~/c"}, nullptr},
      {{"-A", "ZOLT=~/c", "~/c-link/sub", "-C", "~/c", "--drive", "D=~/disk1"}, nullptr},
      {{"-A", "~/disk1", "-B", "~/disk1", "-C", "~/c"}, nullptr},
      {{"-A", "~/c/../disk2/f.img", "-B", "~/disk2", "-C", "~/c"}, nullptr},
      // The media of one drive are never in it at once.
      {{"-A", "+~/disk1", "~/disk1", "+~/disk1", "-C", "~/c"}, nullptr},
      // A name that starts like another is not inside it.
      {{"-A", "+~/c2", "-C", "~/c", "--drive", "D=~/disk1"}, nullptr},
      // A writable diskette inside, on or around a fixed disk.
      {{"-A", "+~/c/sub", "-C", "~/c"}, "drive C: (~/c) and drive A: (~/c/sub) share host files"},
      {{"-A", "~/disk1", "+ZOLT=~/c", "-C", "~/c"}, "drive C: (~/c) and drive A: (~/c) share"},
      {{"-A", "+~/", "-C", "~/c"}, "drive C: (~/c) and drive A: (~) share"},
      // A writable diskette on or around another drive's read-only medium.
      {{"-A", "~/disk1", "-B", "+~/disk1", "-C", "~/c"},
       "drive B: (~/disk1) and drive A: (~/disk1)"},
      {{"-A", "+~/disk2", "-B", "~/disk2/f.img", "-C", "~/c"},
       "drive B: (~/disk2/f.img) and drive A: (~/disk2)"},
      // Two fixed disks, nested either way or on one directory.
      {{"-A", "~/disk1", "-C", "~/c", "--drive", "D=~/c/sub"},
       "drive D: (~/c/sub) and drive C: (~/c) share host files; a writable drive needs a "
       "directory of its own"},
      {{"-A", "~/disk1", "-C", "~/c/sub", "--drive", "E=~/c"},
       "drive E: (~/c) and drive C: (~/c/sub)"},
      {{"-A", "~/disk1", "-C", "~/c", "--drive", "D=~/disk1", "--drive", "E=~/disk1"},
       "drive E: (~/disk1) and drive D: (~/disk1)"},
      // Links in the user's paths do not hide a shared directory.
      {{"-A", "+~/c-link/sub", "-C", "~/c"}, "drive C: (~/c) and drive A: (~/c/sub)"},
      {{"-A", "~/disk1", "-C", "~/c", "--drive", "D=~/c-link"},
       "drive D: (~/c) and drive C: (~/c)"},
  };
  const std::string resolved = fs::canonical(tmp.path()).string();
  for (const Case& c : cases) {
    ParsedCommandLine r = Parse(c.args);
    const std::string shown = testing::PrintToString(c.args);
    if (!c.message) {
      EXPECT_TRUE(r.options) << shown << "\n" << r.error;
      continue;
    }
    std::string message = std::string("instmenu: ") + c.message;
    for (size_t at; (at = message.find('~')) != std::string::npos;)
      message.replace(at, 1, resolved);
    EXPECT_FALSE(r.options) << shown;
    EXPECT_EQ(r.exitStatus, kExitUsage) << shown;
    EXPECT_EQ(r.error.rfind(message, 0), 0u) << shown << "\n" << r.error;
  }
}

// A key script is a regular file or an argument of at most kMaxKeyScriptBytes: a device, a pipe
// or a directory is refused before a byte is read (a pipe without writer must not hang), and the
// limit holds to the byte.
TEST_F(CommandLineTest, KeyScriptsAreRegularFilesUpToTheLimit) {
  const std::string limit = std::to_string(kMaxKeyScriptBytes);
  // Line breaks only lay a script out, so these are one {Enter} each however long.
  const std::string fullScript = "{Enter}" + std::string(kMaxKeyScriptBytes - 7, '\n');
  tmp.Write("full.keys", fullScript);
  tmp.Write("over.keys", fullScript + "\n");
  ASSERT_EQ(mkfifo((tmp.path() / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string keys;
    std::string message;  // empty when the script is taken
  } cases[] = {
      {"@~/full.keys", ""},
      {fullScript, ""},
      {"@~/over.keys",
       "key script \"~/over.keys\" is longer than the " + limit + " bytes a key script may have"},
      {fullScript + "\n", "--keys is longer than the " + limit + " bytes a key script may have"},
      {"@/dev/zero", "key script \"/dev/zero\" is not a regular file"},
      {"@~/disk1", "key script \"~/disk1\" is not a regular file"},
      {"@~/fifo", "key script \"~/fifo\" is not a regular file"},
      {"@~/missing.keys", "cannot read key script \"~/missing.keys\": No such file or directory"},
  };
  const std::string home = tmp.path().string() + "/";
  for (Case& c : cases) {
    for (size_t at; (at = c.message.find("~/")) != std::string::npos;)
      c.message.replace(at, 2, home);
    const ParsedCommandLine r = Parse({"-A", "~/disk1", "-C", "~/c", "--keys", c.keys});
    const std::string shown = c.keys.substr(0, 20);
    if (c.message.empty()) {
      ASSERT_TRUE(r.options) << shown << ": " << r.error;
      EXPECT_EQ(r.options->script, std::vector<ScriptItem>{ScriptKey{keys::kEnter}}) << shown;
      continue;
    }
    EXPECT_FALSE(r.options) << shown;
    EXPECT_EQ(r.exitStatus, kExitUsage) << shown;
    EXPECT_EQ(r.error, "instmenu: " + c.message + "\nRun with --help for more information.\n");
  }
}

TEST_F(CommandLineTest, HelpAndVersionEndAtOnceWithStatusZero) {
  ParsedCommandLine help = Parse({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.output.find("--drive-a"), std::string::npos);
  EXPECT_NE(help.output.find("{disk A none}"), std::string::npos);
  EXPECT_NE(help.output.find("+MEDIUM"), std::string::npos);
  ParsedCommandLine version = Parse({"-A", "~/disk1", "--version"});
  EXPECT_FALSE(version.options);
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.output.rfind("instmenu ", 0), 0u) << version.output;
}

TEST_F(CommandLineTest, UsageErrorsEndWithStatusTwoAndAMessage) {
  const std::vector<std::string> base = {"-A", "~/disk1", "-C", "~/c"};
  struct Case {
    std::vector<std::string> extra;  // after the base arguments; without them when noBase
    const char* message;
    bool noBase = false;
  } cases[] = {
      {{"-C", "~/c"}, "drive-a", true},
      {{"-A", "~/disk1"}, "drive-c", true},
      {{"-A", "~/missing", "-C", "~/c"}, "no such directory or disk image", true},
      {{"-A", "~/disk1", "-C", "~/missing"}, "no such directory", true},
      {{"-A", "~/disk1", "-C", "~/floppy.img"}, "is neither a FAT12/FAT16 volume nor a disk", true},
      {{"-A", "L=~/floppy.img", "-C", "~/c"}, "has its own volume label", true},
      {{"-A", "TOOLONGLABEL1=~/disk1", "-C", "~/c"}, "longer than 11", true},
      {{"-A", "BAD.LABEL=~/disk1", "-C", "~/c"}, "DOS does not allow", true},
      {{"-A", "=~/disk1", "-C", "~/c"}, "volume label is empty", true},
      {{"-A", "L=~/missing", "-C", "~/c"}, "no such directory", true},
      {{"-A", "+L=~/floppy.img", "-C", "~/c"}, "has its own volume label", true},
      {{"-A", "+~/missing", "-C", "~/c"}, "no such directory or disk image", true},
      {{"-A", "+", "-C", "~/c"}, "no such directory or disk image: \"+\"", true},
      {{"--drive", "C=~/d"}, "D: to Z:"},
      {{"--drive", "D=~/d", "--drive", "d=~/e"}, "given twice"},
      {{"--drive", "~/d"}, "X=DISK"},
      {{"--drive", "D=~/missing"}, "no such directory"},
      {{"--capacity", "Q=1M"}, "no drive Q:"},
      {{"--capacity", "C=1M", "--capacity", "c=2M"}, "given twice"},
      {{"--capacity", "C=0"}, "zero"},
      {{"--capacity", "C=12X"}, "not a number"},
      {{"--capacity", "C=K"}, "not a number"},
      {{"--capacity", "C=-1"}, "not a number"},
      {{"--capacity", "C=99999999999999999999"}, "too large"},
      {{"--capacity", "C=20000000000000M"}, "too large"},
      {{"--video", "svga"}, "the kinds are"},
      {{"--dos", "6.22"}, "the versions are"},
      {{"--sound", "loud"}, "--sound \"loud\": the choices are bell, off"},
      {{"--set", "=x"}, "NAME=VALUE"},
      {{"--set", "NAME"}, "NAME=VALUE"},
      {{"--set", "EURO=\xE2\x82\xAC"}, "code page 437"},
      {{"--set", "A=b\tc"}, "control character"},
      {{"--keys", "ab{Foo}"}, "--keys, line 1, column 3: unknown key"},
      {{"--keys", "{disk B 1}"}, "no diskette drive"},
      {{"--keys", "{disk C 1}"}, "no diskette drive"},
      {{"--keys", "{disk A 2}"}, "has 1 media, not 2"},
      {{"--keys", "@~/missing.txt"}, "cannot read key script"},
      {{"--keys", "{screen ~/nowhere/s.txt}"}, "{screen ...}"},
      {{"--screen", "~/nowhere/s.txt"}, "--screen"},
      {{"--screen", "~/c"}, "--screen"},
      {{"--bogus"}, "--bogus"},
      {{"--", std::string(126, 'x')}, "longer than DOS allows"},
      {{"--", "\xE2\x82\xAC"}, "code page 437"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.noBase ? std::vector<std::string>{} : base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ParsedCommandLine r = Parse(args);
    const std::string shown = testing::PrintToString(c.extra);
    EXPECT_FALSE(r.options) << shown;
    EXPECT_EQ(r.exitStatus, kExitUsage) << shown;
    EXPECT_EQ(r.error.rfind("instmenu: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << shown << "\n" << r.error;
    EXPECT_TRUE(r.output.empty()) << shown;
  }
}

}  // namespace
}  // namespace host
