#include "pc/dos/process.h"

#include "pc/dos/kernel.h"

namespace pc {

DosProcess::DosProcess(DosKernel& kernel) : kernel_(kernel) {}

const std::vector<DosFunctionEntry> kProcessFunctions;
const std::vector<DosFunctionEntry> kMemoryFunctions;
const std::vector<DosFunctionEntry> kConsoleFunctions;

}  // namespace pc
