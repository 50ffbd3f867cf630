// The instmenu executable: the host's command line, then the installer on its virtual PC.
#include "crt/streams.h"
#include "host/host_main.h"
#include "installer/entry.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, []() -> int {
    try {
      RunInstaller();
    } catch (const pc::KeyboardExhausted&) {
      // The run ends at a prompt nobody will answer: what the program has written so far (a
      // self-test's log lines) still reaches its files.
      crt::CloseAllStreams();
      throw;
    }
  });
}
