// Arbitrary bytes as the completion file in the destination directory, read by
// ReadCompletionFile after the sample distribution's data file has been loaded, as a later run
// into the same directory does. A file of another version must end in the program's own fatal
// error; any other file is taken in, and the state taken from it survives a round trip: writing
// it and reading it back gives the same file again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/completion_file.h"
#include "installer/data_file_reader.h"
#include "installer_sandbox.h"

namespace {

// Where the sample data file puts the destination directory, and the file's name there.
const char* const kDestination = "ZOLT";
const char* const kCompletionHostName = "ZOLT/WHATDONE";

const std::string& SampleDataFile() {
  static const std::string contents = fuzz::ReadHostFile(SAMPLE_DATA_FILE);
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallerSandbox& sandbox = fuzz::TheSandbox();
  sandbox.Reset({kDestination});
  fuzz::WriteHostFile(sandbox.a() / "INSTALL.DAT", SampleDataFile());
  const auto completion = sandbox.c() / kCompletionHostName;
  fuzz::WriteHostFile(completion, std::string(reinterpret_cast<const char*>(data), size));
  sandbox.Boot();
  std::string first;
  std::string second;
  const bool read = sandbox.Run([&] {
    LoadInstallData("A:", "install.dat");
    ReadCompletionFile();
    WriteCompletionFile();
    first = fuzz::ReadHostFile(completion);
    ReadCompletionFile();
    WriteCompletionFile();
    second = fuzz::ReadHostFile(completion);
  });
  if (read) fuzz::Require(first == second, "the state read survives a round trip");
  sandbox.Check();
  return 0;
}
