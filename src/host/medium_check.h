// What makes a host file or directory unusable as a diskette, found at start-up so that a wrong
// name is a usage error rather than a drive the program asks for a diskette in for ever.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// Why the file cannot be a FAT diskette image, or empty when it can be one: it is smaller than
// a boot sector; its first sector is no boot sector and its size no diskette's; or its boot
// sector's parameters describe no FAT volume and its size is no diskette's. (An image that
// passes may still be damaged inside: that is a disk DOS cannot read, not a usage error.)
std::string ImageProblem(const std::filesystem::path& image);

// Why the directory cannot be read, or empty when it can.
std::string DirectoryProblem(const std::filesystem::path& directory);

}  // namespace host
