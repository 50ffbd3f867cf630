// FAT diskette images made the way their users make them: formatted by mkfs.fat (dosfstools) and
// filled by mcopy, mmd, mattrib, mlabel and mdel (mtools), so that tests show what the virtual
// DOS sees of images it did not write itself.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/config.h"
#include "support/temp_dir.h"

namespace testsupport {

// Runs a program (found on PATH or in /usr/sbin or /sbin, no shell) with MTOOLS_SKIP_CHECK=1;
// throws std::runtime_error with its output when it does not end with status 0.
void RunTool(const std::vector<std::string>& argv);
// The same, giving back the exit status (-1 for a signal) and the output, whatever they are.
int RunToolStatus(const std::vector<std::string>& argv, std::string& output);

class FatImageBuilder {
 public:
  // Formats a new image file of that many KB; mkfsOptions go to mkfs.fat (e.g. {"-F", "16"}).
  FatImageBuilder(std::filesystem::path image, uint32_t kilobytes,
                  const std::vector<std::string>& mkfsOptions = {});

  const std::filesystem::path& path() const { return image_; }

  // dosPath with '/' between its names ("SUB/FILE.TXT"); modified: the file's time, which a
  // DOS entry keeps to the even second.
  FatImageBuilder& AddFile(const std::string& dosPath, const std::string& contents,
                           std::optional<time_t> modified = std::nullopt);
  FatImageBuilder& MakeDirectory(const std::string& dosPath);
  // mattrib flags, e.g. {"+h", "+s", "-a"}.
  FatImageBuilder& SetAttributes(const std::string& dosPath, const std::vector<std::string>& flags);
  FatImageBuilder& SetLabel(const std::string& label);
  FatImageBuilder& Delete(const std::string& dosPath);

 private:
  std::filesystem::path image_;
  TempDir staging_;  // host files on their way into the image
  int staged_ = 0;
};

// The configuration of a diskette drive's medium that is this image.
pc::MediumConfig ImageMedium(const std::filesystem::path& image);

// A local time as time_t.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

std::string ReadImage(const std::filesystem::path& image);
void WriteImage(const std::filesystem::path& image, const std::string& bytes);

// The byte offset of the directory slot whose 11-byte name field is fcbName ("README  TXT")
// in bytes; throws when there is none.
size_t FindSlot(const std::string& bytes, const std::string& fcbName);

// Little-endian 16-bit values, as FAT keeps them.
void Put16(std::string& bytes, size_t at, uint16_t value);
uint16_t Get16(const std::string& bytes, size_t at);

}  // namespace testsupport
