// A data file with every byte value in its names and messages, with the real instmenu on the
// sample, headless: whatever the program makes of them, it ends in one of its own ways, and no
// host file appears or changes outside the mapped drives, not even in its working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDataFile = "install.dat";
constexpr int kByteValues = 256;
// Short enough for the shortest limit of the fields used (the program name's 25).
constexpr int kChunkLength = 16;
constexpr int kChunks = kByteValues / kChunkLength;
// Bytes that end a line of the data file: inside a field they split it into two lines.
constexpr char kLineEnds[] = {'\r', '\n', '\x1A'};
// After the shipped script, which a changed data file may leave anywhere: out of the menu,
// Ok, the first diskette back.
constexpr const char* kWayOut = "{Esc}{Enter}{disk A 1}{Enter}";
constexpr int kWayOutRounds = 5;
// The program's own ends: done, fatal, or waiting for a key after the script.
constexpr int kStatusDone = 0, kStatusFatal = 1, kStatusKeysUsedUp = 3;
// Set by the sanitizers for a report, so that it is no program status.
constexpr int kSanitizerStatus = 86;

// The byte values 0-255 in kChunks pieces, each a run of consecutive values; without the line
// ends when withinLines.
std::string Chunk(int i, bool withinLines) {
  std::string chunk;
  for (int b = i * kChunkLength; b < (i + 1) * kChunkLength; ++b) {
    const char c = char(b);
    if (withinLines &&
        std::find(std::begin(kLineEnds), std::end(kLineEnds), c) != std::end(kLineEnds))
      continue;
    chunk += c;
  }
  return chunk;
}

std::string ShippedScript() {
  std::ifstream in(fs::path(SAMPLE_DIR) / "keys" / "first-install.keys");
  std::string keys;
  for (std::string line; std::getline(in, line);) keys += line;
  return keys;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST(EveryByteInTheDataFile, EndsInOrderAndTouchesNothingOutsideTheDrives) {
  // Each chunk in turn takes each place, so every byte value is seen in every kind of field:
  // once as it stands, which breaks lines apart, and once with the lines kept whole, which lets
  // the names reach the copy.
  for (const bool withinLines : {false, true})
    for (int shift = 0; shift < kChunks; ++shift) {
      SCOPED_TRACE(std::string(withinLines ? "within lines" : "as they stand") + ", shift " +
                   std::to_string(shift));
      SampleInstall run;
      auto chunk = [&](int place) { return Chunk((place + shift) % kChunks, withinLines); };
      std::string data = ReadHostFile(run.Disk(0) / kDataFile);
      Replace(data, "Program Name=ZOLT", "Program Name=" + chunk(0));
      Replace(data, "diskette name=Program Disk 2", "diskette name=" + chunk(1));
      Replace(data, "  zolt.exe,,the program", "  zolt.exe," + chunk(2) + "," + chunk(3));
      Replace(data, "  zolt.hlp", "  " + chunk(4) + ",," + chunk(5));
      Replace(data, "Laser Printer", chunk(6));
      Replace(data, "ZOLT 4.0 is installed.", chunk(7));
      std::ofstream(run.Disk(0) / kDataFile, std::ios::binary) << data;

      const fs::path workDir = run.tmp.path() / "work";
      fs::create_directory(workDir);
      const std::vector<fs::path> drives = {run.Disk(0), run.Disk(1), run.Disk(2), run.C()};
      const std::map<std::string, std::string> before = TreeContent(run.tmp.path(), drives);

      std::string keys = ShippedScript();
      for (int i = 0; i < kWayOutRounds; ++i) keys += kWayOut;
      // NOLINTBEGIN(bugprone-suspicious-missing-comma): the script is one string in two lines
      std::vector<std::string> argv = {
          "/bin/sh",
          "-c",
          "cd \"$0\" && export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=$1\" "
          "UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=$1\" && shift && exec \"$@\"",
          workDir.string(),
          std::to_string(kSanitizerStatus),
          INSTMENU_PATH,
          "-A"};
      // NOLINTEND(bugprone-suspicious-missing-comma)
      for (int i = 0; i < kSampleDiskettes; ++i)
        argv.push_back(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
      argv.insert(argv.end(), {"-C", run.C().string(), "--headless", "--keys", keys});
      const CommandResult result = RunCommand(argv);

      EXPECT_TRUE(result.status == kStatusDone || result.status == kStatusFatal ||
                  result.status == kStatusKeysUsedUp)
          << result.status << "\n"
          << result.output;
      EXPECT_EQ(TreeContent(run.tmp.path(), drives), before);
    }
}

}  // namespace
}  // namespace e2e
