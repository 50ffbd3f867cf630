// Drives, media, open files and the search state of the running program.
#pragma once

namespace pc {

class DosKernel;

class DosFileSystem {
 public:
  explicit DosFileSystem(DosKernel& kernel);

  bool InsertMedium(char letter, int index);
  int InsertedMedium(char letter) const;

 private:
  DosKernel& kernel_;
};

}  // namespace pc
