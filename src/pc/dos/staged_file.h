// Where a run's file contents live until its commit: the staging directory inside a held
// directory, under a name DOS cannot see, and the content of one DOS file, shared by every
// handle open on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/dos/host_paths.h"
#include "pc/dos/medium.h"

namespace pc {

// A host directory entry name that no DOS name can be (a leading dot), on the same file system as
// the drive, so that the commit can move what it holds into place by renames.
constexpr const char* kStageName = ".instmenu-staging";

class Stage {
 public:
  explicit Stage(int root) : root_(root) {}

  // The staging directory, made on first use; -1 with errno when it cannot be.
  int fd();
  // Whether the staging directory exists now.
  bool made() const { return dir_.valid(); }
  // A new empty file in the stage, open for reading and writing, and its name.
  HostFd NewFile(std::string& name);
  // A name for an entry the commit moves through the stage.
  std::string NewMoveName() { return "m" + std::to_string(++moves_); }
  void Unlink(const std::string& name);
  // The stage was emptied and removed: the next change makes it again.
  void Removed() { dir_ = HostFd(); }
  dev_t device() const { return device_; }

 private:
  int root_;
  HostFd dir_;
  dev_t device_ = 0;
  uint64_t files_ = 0;
  uint64_t moves_ = 0;
};

// The content of one DOS file: a host file of the drive as the run found it, read only, until the
// run first changes it; from then on a file of the stage ("own"), which the commit renames over
// the original.
struct FileContent {
  FileContent(HostFd file, std::shared_ptr<Stage> stage)
      : fd(std::move(file)), stage(std::move(stage)) {}
  ~FileContent();
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  // Makes the content the run's own, copying what it held: errno set when that fails.
  bool MakeOwn();
  // Empties the content, as a create over an existing file does.
  bool Empty();
  // After a commit the stage's file is the drive's own: a further change copies it again.
  void Committed() {
    own = false;
    stageName.clear();
  }

  HostFd fd;
  bool own = false;
  std::string stageName;  // when own
  // Whether the view holds the content under a name. A stage file nothing names any more goes
  // with its last handle.
  bool attached = false;
  std::shared_ptr<Stage> stage;
};

// A handle's view of a FileContent. drive: named in the critical error of a disk that fails.
class StagedFile : public MediumFile {
 public:
  StagedFile(std::shared_ptr<FileContent> content, bool writeProtected, uint8_t drive,
             std::shared_ptr<uint64_t> dataCalls)
      : content_(std::move(content)),
        writeProtected_(writeProtected),
        drive_(drive),
        dataCalls_(std::move(dataCalls)) {}

  DosResult<uint32_t> ReadAt(uint64_t offset, std::span<uint8_t> data) override;
  DosResult<uint32_t> WriteAt(uint64_t offset, std::span<const uint8_t> data) override;
  DosResult<uint64_t> Size() override;
  DosStatus Resize(uint64_t size) override;
  DosResult<DosDateTime> Stamp() override;
  DosStatus SetStamp(DosDateTime stamp) override;

 private:
  // The content made the run's own before a change; an error as DOS reports it when it cannot be.
  DosStatus Own(bool data);

  std::shared_ptr<FileContent> content_;
  bool writeProtected_;
  uint8_t drive_;
  std::shared_ptr<uint64_t> dataCalls_;
};

}  // namespace pc
