// Where a run's file contents live until its commit: the staging directory inside a held
// directory, under a name DOS cannot see, and the content of one DOS file, shared by every
// handle open on it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/host_file_writer.h"
#include "pc/dos/host_paths.h"
#include "pc/dos/medium.h"

namespace pc {

// A host directory entry name that no DOS name can be (a leading dot), on the same file system as
// the drive, so that the commit can move what it holds into place by renames.
constexpr const char* kStageName = ".instmenu-staging";
// The stage's file that keeps room for the commit record.
constexpr const char* kReserveFileName = "reserve";

struct FileContent;

// A directory the run made, made in the stage as DOS makes it: the files created in it are
// created in it under their host names and the directories made in it inside it, so that the
// commit puts the whole tree in place with one rename. It moves in the stage as it moves in DOS.
struct StagedDirectory : std::enable_shared_from_this<StagedDirectory> {
  // None: directly in the stage, under a name of the stage's own.
  std::shared_ptr<StagedDirectory> parent;
  std::string name;
  // Its place below the stage.
  HostPath Path() const;
};

class Stage {
 public:
  explicit Stage(int root) : root_(root) {}

  // The staging directory, made on first use; -1 with errno when it cannot be.
  int fd();
  // Whether the staging directory exists now.
  bool made() const { return dir_.valid(); }
  // A new empty file in the stage, open for reading and writing, and its name.
  HostFd NewFile(std::string& name);
  // A new empty file name in the staged directory dir, open for reading and writing.
  HostFd NewFileIn(const StagedDirectory& dir, const std::string& name);
  // Room in the commit record for one more file, as NewFileIn keeps it: false with errno set.
  bool MakeRoomForFile();
  // The file name made in dir (the stage itself when none), new, empty and open, its room in the
  // record already kept.
  HostFd MakeFile(const StagedDirectory* dir, const std::string& name);
  // A name of the stage's own for a file.
  std::string NewFileName() { return Numbered('f', files_); }

  // Files of the run held in memory (see FileContent) have the room they will take on the host
  // kept for them in the reserve, so that they can always be put there.
  // Whether a new file may be held: the held files take little room yet.
  bool MayHold() const;
  // Keeps room for more bytes of held files: false with errno set when the host has none, or
  // when the held files would take too much.
  bool HoldRoom(off_t more);
  // Held files of room bytes are gone, or on their way to the host.
  void ReleaseHeld(off_t room);
  // Gives the host back what the reserve keeps beyond what it must: room kept for held files
  // on their way to a host that has no other room left.
  void ShrinkReserve();
  // A held file done with for now (content, name in the staged directory dir) handed to the
  // stage's writer to be made on the host with data, kept as it is until the job is taken back,
  // and its time of last change; none when the writer does not make it (the caller makes it
  // itself). Held files whose jobs are made by now are taken back as it goes.
  std::shared_ptr<HostFileWriter::Ticket> MakeLater(const std::shared_ptr<FileContent>& content,
                                                    const StagedDirectory* dir,
                                                    const std::string& name,
                                                    const std::vector<uint8_t>& data,
                                                    timespec modified);
  // The outcome of such a job: 0, or the errno of the host call that failed.
  int Finish(HostFileWriter::Ticket& ticket) { return writer_->Finish(ticket); }
  // Every file handed to the writer is on the host, and taken back: before the stage counts the
  // host's room (what the writer makes takes some), and before a commit.
  void Settle();
  // A new directory name in parent, or directly in the stage when there is none; nullptr with
  // errno set when it cannot be made.
  std::shared_ptr<StagedDirectory> MakeDirectory(std::shared_ptr<StagedDirectory> parent,
                                                 const std::string& name);
  // Moves dir into parent as name, or directly into the stage when there is none.
  bool MoveDirectory(StagedDirectory& dir, std::shared_ptr<StagedDirectory> parent,
                     const std::string& name);
  bool RemoveDirectory(const StagedDirectory& dir);
  // Moves the file name of dir (the stage itself when none) to to in toDir, or when toDir is none
  // to a new name of the stage's own, which to is set to: false with errno set.
  bool MoveFile(const StagedDirectory* dir, const std::string& name, const StagedDirectory* toDir,
                std::string& to);
  // The staged directory dir open, the stage itself when none; -1 with errno set.
  int DirectoryFd(const StagedDirectory* dir);
  // A name for an entry the commit moves through the stage.
  std::string NewMoveName() { return "m" + std::to_string(++moves_); }
  void Unlink(const StagedDirectory* dir, const std::string& name);
  // Gives back the room kept for the commit record.
  void ReleaseReserve();
  // The file the commit record is written into, under name: the room kept for it, renamed, so
  // that the record has its room (and the blocks taken for it need not be freed); a new file
  // where there is none. -1 with errno set when it cannot be had.
  HostFd RecordFile(const char* name);
  // The commit is putting the stage's files in place, or a commit record names them: none of
  // them goes until the stage does (a staged directory may be the drive's own by now).
  void Seal() {
    Settle();
    sealed_ = true;
    // Nor is anything reached through a staged directory kept open, which may have moved.
    openDir_.reset();
    openDirFd_.reset();
  }
  // The stage was emptied and removed: the next change makes it again.
  void Removed() {
    Settle();
    ReleaseReserve();
    heldRoom_ = 0;
    openDir_.reset();
    openDirFd_.reset();
    dir_ = HostFd();
    sealed_ = false;
  }
  dev_t device() const { return device_; }
  // A file of the stage no handle holds any more stays open until a few more have been let go:
  // a program mostly comes back to a file it has just closed (to rename it, delete it or read
  // what it wrote), and the open file answers that without the host opening it again.
  void KeepOpen(const std::shared_ptr<FileContent>& content);

 private:
  bool Reserve(off_t size);
  // The held files whose jobs are done, from the oldest on, are held no more.
  void TakeBackMade();
  bool ReserveForFile();
  // What the reserve keeps for files files and the held files.
  off_t RoomFor(uint64_t files) const;
  // A new name of the stage's own: prefix and the next number of counter.
  static std::string Numbered(char prefix, uint64_t& counter);
  // Renames name in from (the stage itself when none) to to in into; with no into, to a new name
  // of the stage's own (prefix, counter), which to is set to.
  bool RenameInStage(const StagedDirectory* from, const std::string& name,
                     const StagedDirectory* into, std::string& to, char prefix, uint64_t& counter);

  int root_;
  HostFd dir_;
  HostFd reserve_;
  off_t reserved_ = 0;
  bool sealed_ = false;
  dev_t device_ = 0;
  uint64_t files_ = 0;
  uint64_t moves_ = 0;
  uint64_t directories_ = 0;
  off_t heldRoom_ = 0;
  // The staged directory last opened, kept open: files are mostly made one after another in one.
  // The writer's jobs keep the descriptor of theirs open.
  std::shared_ptr<const StagedDirectory> openDir_;
  std::shared_ptr<const HostFd> openDirFd_;
  std::array<std::weak_ptr<FileContent>, 4> keptOpen_;
  size_t nextKept_ = 0;
  // Made when first needed; the first of the stage's parts to go, once it has made every file it
  // was given. The held files given their dates so far, and those given to the writer, oldest
  // first.
  std::unique_ptr<HostFileWriter> writer_;
  uint64_t dated_ = 0;
  std::deque<std::pair<std::shared_ptr<HostFileWriter::Ticket>, std::weak_ptr<FileContent>>>
      making_;
};

// The content of one DOS file: a host file of the drive as the run found it, read only, until the
// run first changes it; from then on a file of the stage ("own"), which the commit renames over
// the original.
//
// A program reads and writes a file in pieces (a copy moves 16 KB at a time), so a file read
// piece after piece is read ahead a window at a time, and pieces written one after the other are
// gathered and go to the host as one write: when the window is full, at a read, a change of the
// file's size or time, when a handle closes and before a commit. Gathering starts only where the
// host file system has room for a whole window, so that a full disk is still met by the DOS write
// that runs out of room; a gathered write the host fails all the same is kept as the content's
// failure, and the commit then saves nothing.
//
// A small file the run makes in a directory it made is held in memory, not made on the host,
// until it grows, something needs its host file, or the commit: a file a program makes and
// deletes again (a temporary file, an INI file rewritten through one) then costs the host
// nothing. DOS sees no difference: its size, time and bytes are kept as the host would keep them,
// the room it will take is kept in the stage's reserve, and it goes to the host before the
// commit's first sync. One given its date and time (a copy done) goes to the host at once: made
// there by the machine, then written, dated and closed by the stage's writer while the run goes
// on (host_file_writer.h), its bytes held until the writer is done.
struct FileContent : std::enable_shared_from_this<FileContent> {
  // reopen opens the host file again once no handle holds it open; none for a file only the
  // stage holds.
  FileContent(HostFd file, std::shared_ptr<Stage> stage, std::function<HostFd()> reopen = {})
      : stage(std::move(stage)), reopen(std::move(reopen)), fd_(std::move(file)) {}
  ~FileContent();
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  // Makes the content the run's own, copying what it held: errno set when that fails.
  bool MakeOwn();
  // Empties the content, as a create over an existing file does.
  bool Empty();
  // Makes the content a new empty file name in the staged directory dir: errno set when that
  // fails.
  bool CreateIn(std::shared_ptr<StagedDirectory> dir, const std::string& name);
  // Puts a held file on the host: errno set when that fails, and the file is then held still.
  bool Materialize();
  // Sets the file's time of last change, as DOS sets a file's date and time.
  bool SetModified(time_t when);
  // Whether the content is the file name of the staged directory dir.
  bool StagedAs(const StagedDirectory* dir, const std::string& name) const {
    return own && stageDir.get() == dir && dir && stageName == name;
  }
  // Moves the content's file to name in the staged directory dir, or to a name of the stage's
  // own when there is none: errno set when that fails.
  bool MoveStaged(std::shared_ptr<StagedDirectory> dir, const std::string& name = {});
  // The content's file below the stage, when own.
  HostPath StagePath() const;
  // After a commit the stage's file is the drive's own: a further change copies it again.
  void Committed() {
    // A held file the commit did not put in place (deleted while open) stays the run's own.
    if (held_) {
      stageDir.reset();
      stageName = stage->NewFileName();
      return;
    }
    own = false;
    stageName.clear();
    stageDir.reset();
    ownSize_.reset();
  }
  // The size of a file of the run's own, which only the run writes, without asking the host;
  // none when it is not known.
  std::optional<uint64_t> OwnSize() const { return ownSize_; }

  // Up to size bytes at offset, fewer at the end of the file; -1 with errno set.
  ssize_t Read(uint64_t offset, uint8_t* data, size_t size, uint64_t& hostCalls);
  // All of data, fewer only when the disk is full; -1 with errno set when the host fails.
  ssize_t Write(uint64_t offset, const uint8_t* data, size_t size, uint64_t& hostCalls);
  // Puts what was gathered on the host; false with errno set (and kept in failure) when the host
  // fails.
  bool Flush();
  // fstat of the file, what is gathered counted in. Until the first read, the file as it was
  // opened answers, and after a read or write the host's first answer answers until the next:
  // DOS keeps a file's size and time with the open file, and a check of both against the host
  // after the reads still sees the host's.
  bool Stat(struct stat& info);
  // What fstat said as the file was opened.
  void Opened(const struct stat& info) {
    opened_ = info;
    // A size of 0 may be a file the host cannot size (a kernel's own files say so).
    if (info.st_size > 0) openedEnd_ = uint64_t(info.st_size);
  }
  // The file's mode or times changed: what it was opened with no longer answers.
  void Touched() { opened_.reset(); }
  // Cuts or extends the file; false with errno set.
  bool Resize(uint64_t size);

  // The host file, open: opened again when no handle has held it for a while; -1 with errno set
  // when it cannot be.
  int Fd();
  // A handle opens and closes on the content. A file no handle holds is closed on the host (one
  // of the stage's after a few more, see Stage::KeepOpen), so that a run that stages thousands of
  // files keeps only the open ones open.
  void Acquire() { ++handles_; }
  void Release();
  // Closes the host file when no handle holds it.
  void Idle() {
    Settle(false);
    if (handles_ == 0 && (own || reopen)) fd_ = HostFd();
  }
  // Takes back the job the stage's writer has of a held file, waiting for it unless wait is
  // false: made, the file is held no more; a job that failed leaves it held, to be made again
  // when it is needed.
  void Settle(bool wait = true);

  bool own = false;
  // When own: the file's name in the staged directory stageDir, or directly in the stage.
  std::string stageName;
  std::shared_ptr<StagedDirectory> stageDir;
  // Whether the view holds the content under a name. A stage file nothing names any more goes
  // with its last handle.
  bool attached = false;
  std::shared_ptr<Stage> stage;
  std::function<HostFd()> reopen;
  // The errno of a gathered write the host failed after the program was told it went out.
  int failure = 0;

 private:
  ssize_t ReadHost(uint64_t offset, uint8_t* data, size_t size, uint64_t& hostCalls);
  ssize_t WriteHost(uint64_t offset, const uint8_t* data, size_t size, uint64_t& hostCalls);
  void Forget();
  // A write went out, or was gathered (written < 0: it failed): a known size follows it.
  ssize_t WrittenOwn(uint64_t offset, ssize_t written);
  // The content is the stage's file name (in dir, or directly in the stage), open as file, of a
  // known size or none.
  void TakeStaged(HostFd file, std::string name, std::shared_ptr<StagedDirectory> dir,
                  std::optional<uint64_t> size);

  // Keeps room for a held file of size bytes: false when it is too large to hold or the room
  // cannot be kept.
  bool HoldUpTo(uint64_t size);
  // Holds data at offset when it stays small and room is kept for it: false, and nothing held,
  // when it cannot.
  bool Hold(uint64_t offset, const uint8_t* data, size_t size);
  // Makes the held file on the host: false with errno set.
  bool MakeOnHost();
  // The bytes of a held file now changed.
  void HeldChanged();

  HostFd fd_;
  int handles_ = 0;
  // A held file's bytes, its time of last change and the room kept for it.
  std::optional<std::vector<uint8_t>> held_;
  timespec heldTime_{};
  off_t heldRoom_ = 0;
  // The stage's writer making the held file on the host.
  std::shared_ptr<HostFileWriter::Ticket> making_;
  std::optional<struct stat> opened_;
  std::optional<uint64_t> ownSize_;
  std::unique_ptr<uint8_t[]> ahead_;
  size_t aheadSize_ = 0;
  uint64_t aheadAt_ = 0;
  // Where the last read ended, and whether it was a whole piece: the next read right after a
  // whole one is a file being read through.
  uint64_t readEnd_ = UINT64_MAX;
  bool readWhole_ = false;
  // Where a short read found the file to end; no read past it goes to the host until the file
  // changes.
  uint64_t knownEnd_ = UINT64_MAX;
  // The size the file was opened with, until the run changes it.
  uint64_t openedEnd_ = UINT64_MAX;
  std::vector<uint8_t> gathered_;
  uint64_t gatheredAt_ = 0;
  uint64_t writeEnd_ = UINT64_MAX;
  // The bytes written to the host since the disk was last asked to take them.
  uint64_t unsent_ = 0;
};

// A handle's view of a FileContent. drive: named in the critical error of a disk that fails.
class StagedFile : public MediumFile {
 public:
  StagedFile(std::shared_ptr<FileContent> content, bool writeProtected, uint8_t drive,
             std::shared_ptr<uint64_t> dataCalls)
      : content_(std::move(content)),
        writeProtected_(writeProtected),
        drive_(drive),
        dataCalls_(std::move(dataCalls)) {
    content_->Acquire();
  }

  DosResult<uint32_t> ReadAt(uint64_t offset, std::span<uint8_t> data) override;
  DosResult<uint32_t> WriteAt(uint64_t offset, std::span<const uint8_t> data) override;
  DosResult<uint64_t> Size() override;
  DosStatus Resize(uint64_t size) override;
  DosResult<DosDateTime> Stamp() override;
  DosStatus SetStamp(DosDateTime stamp) override;
  // What the handle wrote reaches the host file when it closes.
  ~StagedFile() override;

 private:
  // The content made the run's own before a change; an error as DOS reports it when it cannot be.
  DosStatus Own(bool data);

  std::shared_ptr<FileContent> content_;
  bool writeProtected_;
  uint8_t drive_;
  std::shared_ptr<uint64_t> dataCalls_;
};

}  // namespace pc
