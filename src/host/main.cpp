// The instmenu executable: the host's command line, then the installer on its virtual PC.
#include "host/host_main.h"
#include "installer/entry.h"

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, []() -> int {
    RunInstaller();
    return 0;
  });
}
