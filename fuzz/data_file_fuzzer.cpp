// Arbitrary bytes as install.dat on the installation disk in drive A:, read by LoadInstallData as
// the program does at start-up. Every fault in the file must end in the program's own fatal error
// (or be read), never in a crash, a hang or a sanitizer report, and no name in it may lead to a
// host file outside the drives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/data_file_reader.h"
#include "installer_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InstallerSandbox& sandbox = fuzz::TheSandbox();
  sandbox.Reset();
  fuzz::WriteHostFile(sandbox.a() / "INSTALL.DAT",
                      std::string(reinterpret_cast<const char*>(data), size));
  sandbox.Boot();
  sandbox.Run([] { LoadInstallData("A:", "install.dat"); });
  sandbox.Check();
  return 0;
}
