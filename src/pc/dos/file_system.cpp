#include "pc/dos/file_system.h"

#include "pc/dos/kernel.h"

namespace pc {

DosFileSystem::DosFileSystem(DosKernel& kernel) : kernel_(kernel) {}

bool DosFileSystem::InsertMedium(char, int) { return false; }
int DosFileSystem::InsertedMedium(char) const { return -1; }

const std::vector<DosFunctionEntry> kFileFunctions;
const std::vector<DosFunctionEntry> kDirectoryFunctions;
const std::vector<DosFunctionEntry> kDriveFunctions;

}  // namespace pc
