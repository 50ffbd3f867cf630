// A machine whose drive A: holds a diskette image made of given bytes, with an empty host
// directory as drive C:, current: the start of the tests of damaged and unusual images.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "pc/dos_fs_fixture.h"
#include "support/fat_image_builder.h"

namespace pc::fstest {

class ImageMachine {
 public:
  // Writes the image and boots a new machine on it; an earlier one goes away.
  Dos& Boot(const std::string& bytes) {
    testsupport::WriteImage(image(), bytes);
    MachineConfig config;
    config.drives.push_back(Diskette('A', {testsupport::ImageMedium(image())}));
    config.drives.push_back(Fixed('C', c_.path()));
    config.startDrive = 'C';
    dos_.reset();
    dos_ = std::make_unique<Dos>(config);
    return *dos_;
  }

  const testsupport::TempDir& c() const { return c_; }
  std::filesystem::path image() const { return c_.path() / "disk.img"; }

 private:
  testsupport::TempDir c_;
  std::unique_ptr<Dos> dos_;
};

}  // namespace pc::fstest
