#include "support/disk_image_builder.h"

#include <fstream>
#include <stdexcept>

#include "support/fat_image_builder.h"
#include "support/temp_dir.h"

namespace testsupport {

namespace fs = std::filesystem;

DiskImage MakeDiskImage(const fs::path& path, DiskLayout layout, uint32_t kilobytes,
                        const std::vector<std::string>& mkfsOptions) {
  DiskImage image;
  image.path = path;
  fs::remove(path);
  if (layout == DiskLayout::Whole) {
    std::vector<std::string> argv = {"mkfs.fat"};
    argv.insert(argv.end(), mkfsOptions.begin(), mkfsOptions.end());
    argv.insert(argv.end(), {"-C", path.string(), std::to_string(kilobytes)});
    RunTool(argv);
    return image;
  }
  std::ofstream(path, std::ios::binary).close();
  fs::resize_file(path, uint64_t(kilobytes) * 1024);
  RunTool({"sh", "-c",
           "printf 'label: dos\\nstart=" + std::to_string(kFirstPartitionSector) +
               ", type=06\\n' | sfdisk -q '" + path.string() + "'"});
  std::vector<std::string> argv = {"mkfs.fat", "--offset", std::to_string(kFirstPartitionSector)};
  argv.insert(argv.end(), mkfsOptions.begin(), mkfsOptions.end());
  argv.push_back(path.string());
  RunTool(argv);
  image.offset = kFirstPartitionSector * 512;
  return image;
}

std::string MtoolsImage(const DiskImage& image) {
  return image.path.string() + (image.offset ? "@@" + std::to_string(image.offset) : "");
}

uint64_t FreeBytes(const DiskImage& image) {
  std::string output;
  if (RunToolStatus({"mdir", "-i", MtoolsImage(image), "::"}, output) != 0)
    throw std::runtime_error("mdir failed: " + output);
  const size_t free = output.rfind(" bytes free");
  if (free == std::string::npos) throw std::runtime_error("mdir tells no free space: " + output);
  const size_t line = output.rfind('\n', free);
  uint64_t bytes = 0;
  for (size_t i = line == std::string::npos ? 0 : line + 1; i < free; ++i)
    if (output[i] >= '0' && output[i] <= '9') bytes = bytes * 10 + uint64_t(output[i] - '0');
  return bytes;
}

void AddToDiskImage(const DiskImage& image, const std::string& dosPath, const std::string& bytes) {
  TempDir staging;
  const fs::path file = staging.Write("file", bytes);
  RunTool({"mcopy", "-o", "-i", MtoolsImage(image), file.string(), "::" + dosPath});
}

pc::DriveConfig ImageFixedDisk(char letter, const DiskImage& image) {
  pc::DriveConfig d;
  d.letter = letter;
  d.kind = pc::DriveKind::Fixed;
  pc::MediumConfig medium;
  medium.hostPath = image.path;
  medium.kind = pc::MediumKind::Image;
  medium.writeProtected = false;
  medium.partition = image.partition;
  d.image = medium;
  return d;
}

std::string VolumeBytes(const DiskImage& image) {
  return ReadImage(image.path).substr(size_t(image.offset));
}

std::string FsckProblems(const DiskImage& image) {
  TempDir dir;
  fs::path volume = image.path;
  if (image.offset) {
    volume = dir.path() / "volume.img";
    WriteImage(volume, VolumeBytes(image));
  }
  std::string output;
  const int status = RunToolStatus({"fsck.fat", "-n", volume.string()}, output);
  return status == 0 ? "" : "status " + std::to_string(status) + ":\n" + output;
}

}  // namespace testsupport
