// The instmenu executable: the host's command line, then the program on its virtual PC.
#include <cstdlib>
#include <string_view>

#include "host/host_main.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/video/video.h"

namespace {

constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kReadKey = 0x00;
constexpr uint8_t kEscAscii = 0x1B;
constexpr uint8_t kNoticeAttribute = 0x07;
constexpr std::string_view kNotice = "instmenu host test program: press Esc to end";

// Stands in for the installer until it is linked in: shows one line and waits for Esc, which
// exercises the screen, the key script and the exit status end to end.
int HostTestProgram() {
  pc::Machine& machine = *pc::Machine::Current();
  const uint32_t base = machine.video().Display().textBase;
  for (size_t i = 0; i < kNotice.size(); ++i) {
    machine.memory().Write8(base + uint32_t(i) * 2, uint8_t(kNotice[i]));
    machine.memory().Write8(base + uint32_t(i) * 2 + 1, kNoticeAttribute);
  }
  for (;;) {
    pc::Regs regs;
    regs.setAh(kReadKey);
    machine.Int86(kKeyboardInterrupt, regs);
    if (regs.al() == kEscAscii) return EXIT_SUCCESS;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, HostTestProgram);
}
