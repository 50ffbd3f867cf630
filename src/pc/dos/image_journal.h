// A writable image file of the host, held for one run: locked, recovered at start-up, and changed
// only through a journal of changed sectors beside it.
//
// While a run goes on, the image itself is never written: every write goes to the journal file
// (the image's name with kJournalSuffix, in the image's directory), and reads see the journal's
// sectors over the image's. Committing writes the journal's index and syncs it, then a commit
// mark, synced with the directory; then it writes the journal's sectors into the image, syncs the
// image and removes the journal. Writing the sectors again is harmless, so a journal found with
// its mark at start-up is written into the image to its end, and one without is removed: after any
// interruption the image is as before the run or as the whole run left it.
//
// Every write lies in the byte range the volume's medium allows (its volume's sectors) and inside
// the image file as it was found, so the image never grows and nothing outside the volume changes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos/host_root.h"

namespace pc {

constexpr const char* kJournalSuffix = ".instmenu-journal";

class ImageJournal {
 public:
  // The image at path, shared with every medium already holding it in the process: locked for
  // this run alone, with what an interrupted run left recovered. Throws DriveUnavailable when
  // another run holds it or its journal cannot be recovered. An image the host does not let this
  // process write is held without a lock and never written.
  static std::shared_ptr<ImageJournal> Hold(const std::filesystem::path& image);
  // Commits every image held in the process, as the end of a run does.
  static std::vector<CommitResult> CommitAll();

  ~ImageJournal();
  ImageJournal(const ImageJournal&) = delete;
  ImageJournal& operator=(const ImageJournal&) = delete;

  const std::string& path() const { return path_; }
  Recovery recovery() const { return recovery_; }
  // The host file is read-only to this process: the image is write-protected.
  bool readOnlyFile() const { return readOnly_; }
  uint64_t imageBytes() const { return imageBytes_; }
  int fd() const { return fd_; }
  // Rises whenever staged changes are dropped: what was read through the journal is stale.
  uint64_t generation() const { return generation_; }

  // Writes are allowed from byte first up to end of the image (clipped to the image's size).
  void AllowWrites(uint64_t first, uint64_t end);
  // Exactly data.size() bytes at offset of the image as the run sees it; false at its end or on
  // a host error.
  bool Read(uint64_t offset, std::span<uint8_t> data);
  // Stages data at offset; false when the range is not allowed or the host failed (then every
  // later write fails too, and the commit saves nothing).
  bool Write(uint64_t offset, std::span<const uint8_t> data);
  bool failed() const { return broken_; }

  // Called first by every commit: puts what the medium keeps in memory into the journal.
  void OnCommit(std::function<bool()> flush) { flush_ = std::move(flush); }
  CommitResult Commit();
  // Forgets the run's changes and removes the journal.
  void Drop();

 private:
  explicit ImageJournal(const std::filesystem::path& image);
  void Open(const std::filesystem::path& image);
  void Recover();
  bool OpenJournal();
  bool WriteBlocks(uint64_t first, uint64_t count, const uint8_t* data);
  bool Fail(const std::string& what);
  void RemoveJournal();
  // Writes the sectors of a journal (block -> slot) into the image and syncs it.
  bool Replay(int journal, const std::vector<uint64_t>& blocks, std::string& failure);

  std::string path_;
  std::string journalName_;
  int dirFd_ = -1;
  int fd_ = -1;
  bool readOnly_ = false;
  uint64_t imageBytes_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  Recovery recovery_ = Recovery::None;

  uint64_t allowedFirst_ = 0;
  uint64_t allowedEnd_ = 0;
  int journalFd_ = -1;
  std::unordered_map<uint64_t, uint64_t> slotOf_;  // image block -> journal slot
  std::vector<uint64_t> blocks_;                   // journal slot -> image block
  bool broken_ = false;
  std::string failure_;
  uint64_t generation_ = 0;
  std::function<bool()> flush_;
};

}  // namespace pc
