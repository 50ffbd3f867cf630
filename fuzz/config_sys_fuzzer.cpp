// An arbitrary boot CONFIG.SYS through the CONFIG.SYS step of a graphics driver installation, its
// question answered by the input's first byte (even: Enter, the file is rewritten; odd: Esc, only
// the sample is written), the rest being the file.
//
// Every fault must end in the program's own fatal error. Whatever the step did, config.old is the
// file as it was, no "tempfile" is left, the boot CONFIG.SYS is unchanged when the user declined
// and equal to the sample config.new when it was rewritten.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "devices/config_sys.h"
#include "installer/install_data.h"
#include "installer_sandbox.h"
#include "pc/interface/bios_keys.h"

namespace {

constexpr uint16_t kKeyEnter = pc::keys::kEnter;
constexpr uint16_t kKeyEsc = pc::keys::kEsc;

const char* const kConfigHostName = "CONFIG.SYS";
const char* const kBackupHostName = "ZOLT40/CONFIG.OLD";
const char* const kSampleHostName = "ZOLT40/CONFIG.NEW";
const char* const kTempHostNames[] = {"TEMPFILE", "ZOLT40/TEMPFILE"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool consent = data[0] % 2 == 0;
  const std::string original(reinterpret_cast<const char*>(data) + 1, size - 1);

  fuzz::InstallerSandbox& sandbox = fuzz::TheSandbox();
  sandbox.Reset();
  const std::filesystem::path c = sandbox.c();
  fuzz::WriteHostFile(c / kConfigHostName, original);
  // The answer, then the key that closes the report.
  sandbox.Boot({consent ? kKeyEnter : kKeyEsc, kKeyEnter});
  bool modified = false;
  sandbox.Run([&] {
    ConfigSysStep();
    modified = GetInstallData().ConfigSysModified != 0;
  });

  for (const char* temp : kTempHostNames)
    fuzz::Require(!std::filesystem::exists(c / temp), "no tempfile is left");
  if (std::filesystem::exists(c / kBackupHostName))
    fuzz::Require(fuzz::ReadHostFile(c / kBackupHostName) == original,
                  "config.old is CONFIG.SYS as it was");
  const std::string now = fuzz::ReadHostFile(c / kConfigHostName);
  if (!consent) fuzz::Require(now == original, "a declined step leaves CONFIG.SYS alone");
  if (consent && modified)
    fuzz::Require(now == fuzz::ReadHostFile(c / kSampleHostName),
                  "a rewritten CONFIG.SYS is the sample config.new");
  sandbox.Check();
  return 0;
}
