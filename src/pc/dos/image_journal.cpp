/*
 * Stages writes to a disk image in a journal file beside it and brings them into the image only at
 * commit. Write puts whole blocks into journal slots, Read prefers a block's slot to the image,
 * and slotOf_ and blocks_ map between the two. Commit appends the index, syncs, appends the mark,
 * syncs, and then lets Replay copy the slots into the image. Hold comes first: it locks a writable
 * image and runs Recover, which replays a marked journal found on disk and deletes an unmarked
 * one. AllowWrites sets the byte range Write accepts.
 */
#include "pc/dos/image_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace pc {

namespace {

// The journal is kept in blocks of the smallest sector a partition table counts in.
constexpr uint64_t kBlock = 512;
// The journal holds copies of image contents, so only its owner may read it.
constexpr mode_t kJournalMode = 0600;
// A replay moves at most this much at a time.
constexpr uint64_t kReplayPiece = uint64_t(1) << 20;

// The journal's first block describes the image it belongs to; a committed journal ends with the
// index of its slots (the image block of each, 8 bytes each, padded to a block) and a mark.
// Each magic text takes at most the 32 bytes before the fields that follow it.
constexpr char kHeaderMagic[] = "instmenu image journal 1";
constexpr char kMarkMagic[] = "instmenu journal committed";
constexpr size_t kHeaderImageBytesAt = 32;
constexpr size_t kHeaderFirstAt = 40;
constexpr size_t kHeaderEndAt = 48;
constexpr size_t kMarkSlotsAt = 32;
constexpr size_t kMarkIndexSumAt = 40;
constexpr size_t kMarkImageBytesAt = 48;
// The mark's checksum covers the 56 bytes before it, which hold the magic text and the three
// numbers.
constexpr size_t kMarkSumAt = 56;
static_assert(sizeof kHeaderMagic <= kHeaderImageBytesAt && sizeof kMarkMagic <= kMarkSlotsAt);

// Journals are keyed by device and inode, so two names of one image lead to the same entry. The
// map is never freed, which lets a journal destroyed among the process's statics still look itself
// up; the weak pointers keep no journal alive.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<ImageJournal>>& Held() {
  static auto* held = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<ImageJournal>>;
  return *held;
}

// The least significant byte goes first whatever the host's byte order: 0x0201 is stored as 01 02
// and six zeros.
void Put64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint64_t Get64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= uint64_t(at[i]) << (8 * i);
  return value;
}

// The multiplication after each byte makes the order of the bytes count. ReadCommitted relies on
// this to tell a half-written mark or index from a whole one.
uint64_t Checksum(const uint8_t* data, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

bool ReadAll(int fd, uint64_t offset, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, data + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file sets no errno, so one is supplied for callers that put strerror(errno) into
      // their message.
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool WriteAll(int fd, uint64_t offset, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, data + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// Slot 0 comes right after the header block, so it starts at byte 512, and slot 2 at byte 1536.
uint64_t SlotOffset(uint64_t slot) {
  return kBlock * (slot + 1);
}

// Rounds up to whole blocks: 1 to 64 slots take 512 bytes, 65 take 1024, and none take 0.
uint64_t IndexBytes(uint64_t slots) {
  return (slots * 8 + kBlock - 1) / kBlock * kBlock;
}

// What a committed journal file holds; none when it is no whole committed journal.
struct CommittedJournal {
  // The image's size in bytes and the byte range open to writes, both as they were when the
  // journal was begun.
  uint64_t imageBytes = 0;
  uint64_t first = 0;
  uint64_t end = 0;
  // The image block of each slot, indexed by slot number.
  std::vector<uint64_t> blocks;
};

// The slot count stands only in the last block, so the file is read from both ends. Three slots
// make 3072 bytes: the header, 1536 bytes of slots, one block of index and the mark. A read error
// gives none, just as a failed check does.
std::optional<CommittedJournal> ReadCommitted(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || uint64_t(info.st_size) < 2 * kBlock ||
      uint64_t(info.st_size) % kBlock != 0)
    return std::nullopt;
  const uint64_t size = uint64_t(info.st_size);
  uint8_t header[kBlock], mark[kBlock];
  if (!ReadAll(fd, 0, header, kBlock) || !ReadAll(fd, size - kBlock, mark, kBlock))
    return std::nullopt;
  // The terminating zero is compared too, so a header whose text merely begins with the magic,
  // such as one ending in 10, does not match.
  if (std::memcmp(header, kHeaderMagic, sizeof kHeaderMagic) != 0 ||
      std::memcmp(mark, kMarkMagic, sizeof kMarkMagic) != 0 ||
      Get64(mark + kMarkSumAt) != Checksum(mark, kMarkSumAt))
    return std::nullopt;
  CommittedJournal journal;
  journal.imageBytes = Get64(header + kHeaderImageBytesAt);
  journal.first = Get64(header + kHeaderFirstAt);
  journal.end = Get64(header + kHeaderEndAt);
  const uint64_t slots = Get64(mark + kMarkSlotsAt);
  if (Get64(mark + kMarkImageBytesAt) != journal.imageBytes) return std::nullopt;
  // Bounding slots by the file's own block count first keeps the sums in the exact size test from
  // wrapping, and limits the index allocated next.
  if (slots > size / kBlock || SlotOffset(slots) + IndexBytes(slots) + kBlock != size)
    return std::nullopt;
  std::vector<uint8_t> index(slots * 8);
  if (!ReadAll(fd, SlotOffset(slots), index.data(), index.size())) return std::nullopt;
  if (Checksum(index.data(), index.size()) != Get64(mark + kMarkIndexSumAt)) return std::nullopt;
  journal.blocks.resize(slots);
  for (uint64_t i = 0; i < slots; ++i) journal.blocks[i] = Get64(index.data() + 8 * i);
  return journal;
}

}  // namespace

ImageJournal::ImageJournal(const std::filesystem::path& image) {
  Open(image);
}

void ImageJournal::Open(const std::filesystem::path& image) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(image, ec);
  const std::filesystem::path file = ec ? std::filesystem::absolute(image) : canonical;
  path_ = file.string();
  journalName_ = file.filename().string() + kJournalSuffix;
  dirFd_ = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) throw DriveUnavailable(std::string("cannot be opened: ") + std::strerror(errno));
  fd_ = openat(dirFd_, file.filename().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  // An image that refuses writing is opened again for reading only; Write then turns down every
  // call and Commit has nothing to do.
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd_ = openat(dirFd_, file.filename().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    readOnly_ = true;
  }
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0)
    throw DriveUnavailable(std::string("cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw DriveUnavailable("is not a regular file");
  imageBytes_ = uint64_t(info.st_size);
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

ImageJournal::~ImageJournal() {
  // A journal that goes before its run ended takes its changes along: nothing of them was saved.
  if (journalFd_ >= 0) RemoveJournal();
  if (fd_ >= 0) close(fd_);
  if (dirFd_ >= 0) close(dirFd_);
  auto& held = Held();
  // The entry may by now belong to another journal on the same image, so it goes only when nothing
  // alive stands behind it.
  auto kept = held.find({device_, inode_});
  if (kept != held.end() && kept->second.expired()) held.erase(kept);
}

std::shared_ptr<ImageJournal> ImageJournal::Hold(const std::filesystem::path& image) {
  struct stat info;
  auto& held = Held();
  // A journal already held has to be found before the image is opened again: flock belongs to the
  // open file, so a second descriptor would be refused by this process's own lock.
  if (stat(image.c_str(), &info) == 0) {
    auto kept = held.find({info.st_dev, info.st_ino});
    if (kept != held.end())
      if (std::shared_ptr<ImageJournal> earlier = kept->second.lock()) return earlier;
  }
  std::shared_ptr<ImageJournal> journal(new ImageJournal(image));
  if (!journal->readOnly_) {
    if (flock(journal->fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) throw DriveUnavailable("is in use by another instmenu run");
      throw DriveUnavailable(std::string("cannot be locked: ") + std::strerror(errno));
    }
  }
  // Recovery waits for the lock because the unmarked journal of a live run looks just like one an
  // interrupted run left, and would be deleted. The map entry is made last, so a throw leaves none
  // behind.
  journal->Recover();
  held[{journal->device_, journal->inode_}] = journal;
  return journal;
}

std::vector<CommitResult> ImageJournal::CommitAll() {
  std::vector<std::shared_ptr<ImageJournal>> journals;
  // The journals are gathered before any is committed. Were the last reference dropped while
  // walking the map, the destructor would erase the entry under the loop.
  for (const auto& [key, weak] : Held())
    if (std::shared_ptr<ImageJournal> journal = weak.lock()) journals.push_back(std::move(journal));
  std::vector<CommitResult> results;
  for (const std::shared_ptr<ImageJournal>& journal : journals)
    results.push_back(journal->Commit());
  return results;
}

void ImageJournal::Recover() {
  const int journal = openat(dirFd_, journalName_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (journal < 0) {
    if (errno == ENOENT) return;
    throw DriveUnavailable("cannot read the journal of an interrupted run: " +
                           std::string(std::strerror(errno)));
  }
  std::optional<CommittedJournal> committed = ReadCommitted(journal);
  // Without a whole mark no block of this journal has reached the image, since Commit replays only
  // after the mark is synced. Deleting the file is therefore enough to return to the state before
  // that run.
  if (!committed) {
    close(journal);
    if (readOnly_)
      throw DriveUnavailable("has the journal of an interrupted run, and is read-only");
    if (unlinkat(dirFd_, journalName_.c_str(), 0) != 0 || fsync(dirFd_) != 0)
      throw DriveUnavailable("cannot remove the journal of an interrupted run: " +
                             std::string(std::strerror(errno)));
    recovery_ = Recovery::Dropped;
    return;
  }
  // A journal is only ever written into the image it was made for, and only inside its volume.
  bool fits = committed->imageBytes == imageBytes_ && committed->first <= committed->end &&
              committed->end <= imageBytes_;
  for (uint64_t block : committed->blocks)
    fits = fits && block * kBlock >= committed->first && (block + 1) * kBlock <= committed->end;
  std::string failure;
  if (!fits) failure = "its journal does not fit the image";
  if (fits && readOnly_) failure = "the image is read-only";
  if (failure.empty()) {
    // Replay checks against the allowed range, so the journal's own range is lent to it and then
    // cleared. After that Write refuses all data until AllowWrites is called.
    allowedFirst_ = committed->first;
    allowedEnd_ = committed->end;
    Replay(journal, committed->blocks, failure);
    allowedFirst_ = allowedEnd_ = 0;
  }
  close(journal);
  if (!failure.empty())
    throw DriveUnavailable("cannot finish saving the changes of an interrupted run: " + failure);
  // The removal is synced as well: a journal that came back after a crash would be replayed over
  // whatever was written to the image since.
  if (unlinkat(dirFd_, journalName_.c_str(), 0) != 0 || fsync(dirFd_) != 0)
    throw DriveUnavailable("cannot remove the journal of an interrupted run: " +
                           std::string(std::strerror(errno)));
  recovery_ = Recovery::Finished;
}

void ImageJournal::AllowWrites(uint64_t first, uint64_t end) {
  // Both ends are brought inside the image and the end never falls below the start, so a reversed
  // range such as 900 to 100 becomes 900 to 900 and allows nothing. Set the range before the first
  // write, because OpenJournal records it in the header then.
  allowedFirst_ = std::min(first, imageBytes_);
  allowedEnd_ = std::max(allowedFirst_, std::min(end, imageBytes_));
}

bool ImageJournal::Read(uint64_t offset, std::span<uint8_t> data) {
  // Comparing the size with the room left, instead of adding it to offset, cannot overflow.
  if (offset > imageBytes_ || data.size() > imageBytes_ - offset) return false;
  if (slotOf_.empty()) return ReadAll(fd_, offset, data.data(), data.size());
  size_t done = 0;
  while (done < data.size()) {
    const uint64_t at = offset + done;
    const uint64_t block = at / kBlock;
    const uint64_t within = at % kBlock;
    auto slot = slotOf_.find(block);
    if (slot != slotOf_.end()) {
      const size_t n = size_t(std::min<uint64_t>(kBlock - within, data.size() - done));
      if (!ReadAll(journalFd_, SlotOffset(slot->second) + within, data.data() + done, n))
        return false;
      done += n;
      continue;
    }
    // The image's own blocks up to the next staged one, in one read.
    uint64_t last = block;
    // With only block 1 staged, reading 2048 bytes from offset 0 takes 512 from the image, 512
    // from the journal, then blocks 2 and 3 from the image in one read of 1024.
    const uint64_t lastWanted = (offset + data.size() - 1) / kBlock;
    while (last < lastWanted && !slotOf_.contains(last + 1)) ++last;
    const size_t n = size_t(std::min<uint64_t>((last + 1) * kBlock - at, data.size() - done));
    if (!ReadAll(fd_, at, data.data() + done, n)) return false;
    done += n;
  }
  return true;
}

bool ImageJournal::Fail(const std::string& what) {
  // The first failure is the one Commit reports; later ones are mostly its consequences. The false
  // returned lets callers fail and return in one statement.
  if (!broken_) failure_ = what;
  broken_ = true;
  return false;
}

bool ImageJournal::OpenJournal() {
  // The file is made by the first write, so a run that only reads leaves nothing beside the image.
  if (journalFd_ >= 0) return true;
  journalFd_ = openat(dirFd_, journalName_.c_str(),
                      O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kJournalMode);
  if (journalFd_ < 0) return Fail(std::string("cannot make the journal: ") + std::strerror(errno));
  uint8_t header[kBlock] = {};
  std::memcpy(header, kHeaderMagic, sizeof kHeaderMagic);
  Put64(header + kHeaderImageBytesAt, imageBytes_);
  Put64(header + kHeaderFirstAt, allowedFirst_);
  Put64(header + kHeaderEndAt, allowedEnd_);
  if (!WriteAll(journalFd_, 0, header, kBlock))
    return Fail(std::string("cannot write the journal: ") + std::strerror(errno));
  return true;
}

// A block staged before is overwritten in its old slot, so each block has one slot and replay
// needs no history. Say block 11 holds slot 0 and blocks 10 to 13 are written: 10 gets slot 1, 11
// goes to slot 0, and 12 and 13 get slots 2 and 3, which makes three writes.
bool ImageJournal::WriteBlocks(uint64_t first, uint64_t count, const uint8_t* data) {
  uint64_t i = 0;
  while (i < count) {
    // A run of blocks whose slots follow one another goes out in one write.
    auto slotFor = [&](uint64_t block) -> std::pair<uint64_t, bool> {
      auto found = slotOf_.find(block);
      if (found != slotOf_.end()) return {found->second, false};
      return {blocks_.size(), true};
    };
    auto [slot, fresh] = slotFor(first + i);
    if (fresh) {
      slotOf_[first + i] = slot;
      blocks_.push_back(first + i);
    }
    uint64_t n = 1;
    while (i + n < count) {
      auto found = slotOf_.find(first + i + n);
      if (found != slotOf_.end()) {
        if (found->second != slot + n) break;
      } else {
        // A new block's slot is the current length of blocks_, so it can join the run only when
        // that is the next slot.
        if (blocks_.size() != slot + n) break;
        slotOf_[first + i + n] = slot + n;
        blocks_.push_back(first + i + n);
      }
      ++n;
    }
    // The slots are entered in the maps before their bytes are written, so a failed write leaves
    // entries with no valid data behind them. Fail keeps such a set from being committed.
    if (!WriteAll(journalFd_, SlotOffset(slot), data + i * kBlock, size_t(n * kBlock)))
      return Fail(std::string("cannot write the journal: ") + std::strerror(errno));
    i += n;
  }
  return true;
}

bool ImageJournal::Write(uint64_t offset, std::span<const uint8_t> data) {
  if (broken_ || readOnly_) return false;
  if (data.empty()) return true;
  // A write outside the range is refused before anything is staged, and does not mark the journal
  // broken.
  if (offset < allowedFirst_ || offset > allowedEnd_ || data.size() > allowedEnd_ - offset)
    return false;
  if (!OpenJournal()) return false;
  // Writing 1100 bytes at offset 500 ends at 1600 and touches blocks 0 to 3: 12 bytes finish block
  // 0, blocks 1 and 2 go out whole as 1024 bytes, and 64 bytes begin block 3.
  const uint64_t end = offset + data.size();
  const uint64_t firstBlock = offset / kBlock;
  const uint64_t lastBlock = (end - 1) / kBlock;
  size_t done = 0;
  for (uint64_t block = firstBlock; block <= lastBlock;) {
    const uint64_t blockStart = block * kBlock;
    const uint64_t from = std::max(offset, blockStart);
    const uint64_t to = std::min(end, blockStart + kBlock);
    if (from == blockStart && to == blockStart + kBlock) {
      // Whole blocks from here on, as far as they go.
      uint64_t count = 1;
      while (block + count <= lastBlock && (block + count + 1) * kBlock <= end) ++count;
      if (!WriteBlocks(block, count, data.data() + done)) return false;
      done += size_t(count * kBlock);
      block += count;
      continue;
    }
    // A block the write covers in part keeps the rest of its bytes; the image's last block may
    // be short, and its bytes past the image's end are never written back.
    uint8_t bytes[kBlock] = {};
    const uint64_t present = std::min(kBlock, imageBytes_ - blockStart);
    // Going through Read and not straight to the image picks up bytes of this block staged by an
    // earlier write, which would otherwise be lost.
    if (!Read(blockStart, std::span(bytes, size_t(present))))
      return Fail(std::string("cannot read the image: ") + std::strerror(errno));
    std::memcpy(bytes + (from - blockStart), data.data() + done, size_t(to - from));
    if (!WriteBlocks(block, 1, bytes)) return false;
    done += size_t(to - from);
    ++block;
  }
  return true;
}

// Works in image order. For slots holding blocks 7, 3 and 4, the sorted pairs are (3,1), (4,2) and
// (7,0), so 3 and 4 move together and 7 alone. Replaying again writes the same bytes to the same
// places, so an interrupted replay can simply be repeated.
bool ImageJournal::Replay(int journal, const std::vector<uint64_t>& blocks, std::string& failure) {
  std::vector<std::pair<uint64_t, uint64_t>> order;  // block, slot
  order.reserve(blocks.size());
  for (uint64_t slot = 0; slot < blocks.size(); ++slot) order.emplace_back(blocks[slot], slot);
  std::sort(order.begin(), order.end());
  std::vector<uint8_t> piece;
  for (size_t i = 0; i < order.size();) {
    // Blocks that follow one another in the image and in the journal move in one piece.
    size_t n = 1;
    while (i + n < order.size() && n * kBlock < kReplayPiece &&
           order[i + n].first == order[i].first + n && order[i + n].second == order[i].second + n)
      ++n;
    const uint64_t at = order[i].first * kBlock;
    if (at < allowedFirst_ || at >= allowedEnd_) {
      failure = "a journal block lies outside the volume";
      return false;
    }
    // The image's last block may be short: only its bytes inside the image go back.
    const uint64_t bytes = std::min<uint64_t>(n * kBlock, allowedEnd_ - at);
    piece.resize(size_t(bytes));
    if (!ReadAll(journal, SlotOffset(order[i].second), piece.data(), piece.size())) {
      failure = std::string("cannot read the journal: ") + std::strerror(errno);
      return false;
    }
    if (!WriteAll(fd_, at, piece.data(), piece.size())) {
      failure = std::string("cannot write the image: ") + std::strerror(errno);
      return false;
    }
    i += n;
  }
  // The image must be on the disk before the caller deletes the journal, which holds the only
  // other copy of these blocks.
  if (fsync(fd_) != 0) {
    failure = std::string("cannot sync the image: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Clearing the maps sends Read back to the image, and clearing broken_ lets a later Write begin a
// new journal.
void ImageJournal::RemoveJournal() {
  if (journalFd_ >= 0) close(journalFd_);
  journalFd_ = -1;
  unlinkat(dirFd_, journalName_.c_str(), 0);
  slotOf_.clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  broken_ = false;
  failure_.clear();
}

CommitResult ImageJournal::Commit() {
  CommitResult result;
  if (readOnly_) return result;
  // This runs before journalFd_ is tested, so that whatever the callback stages is committed with
  // the rest, even if it is the first write.
  if (flush_ && !flush_() && !broken_) Fail("cannot stage the file allocation table");
  // One failed write spoils the whole set: committing the blocks that did get through would leave
  // the image half changed.
  if (broken_) {
    result.ok = false;
    result.failure = failure_;
    RemoveJournal();
    ++generation_;
    return result;
  }
  if (journalFd_ < 0) return result;
  auto failed = [&](const std::string& what) {
    result.ok = false;
    // The error text is taken before RemoveJournal, whose close and unlink may change errno.
    result.failure = what + ": " + std::strerror(errno);
    RemoveJournal();
    ++generation_;
    return result;
  };
  const uint64_t slots = blocks_.size();
  std::vector<uint8_t> index(size_t(IndexBytes(slots)));
  for (uint64_t i = 0; i < slots; ++i) Put64(index.data() + 8 * i, blocks_[i]);
  // Slots and index must be on the disk before the mark is written. The mark's sums cover the
  // index and the mark itself but not the slot data, so this order is what lets a mark vouch for
  // the slots.
  if (!WriteAll(journalFd_, SlotOffset(slots), index.data(), index.size()) ||
      fsync(journalFd_) != 0)
    return failed("cannot write the journal");
  uint8_t mark[kBlock] = {};
  std::memcpy(mark, kMarkMagic, sizeof kMarkMagic);
  Put64(mark + kMarkSlotsAt, slots);
  Put64(mark + kMarkIndexSumAt, Checksum(index.data(), size_t(slots * 8)));
  Put64(mark + kMarkImageBytesAt, imageBytes_);
  Put64(mark + kMarkSumAt, Checksum(mark, kMarkSumAt));
  // Syncing the directory makes the journal's name durable too; without it a crash could leave a
  // half-replayed image and no journal to be found.
  if (!WriteAll(journalFd_, SlotOffset(slots) + index.size(), mark, kBlock) ||
      fsync(journalFd_) != 0 || fsync(dirFd_) != 0)
    return failed("cannot write the journal's commit mark");
  // From here the journal is the run's saved state: a failure leaves it for the next start.
  std::string failure;
  if (!Replay(journalFd_, blocks_, failure)) {
    result.ok = false;
    result.pending = true;
    result.failure = failure;
    return result;
  }
  close(journalFd_);
  journalFd_ = -1;
  // Replay has already synced the image, so a journal that cannot be removed leaves ok true and
  // only fills in failure.
  if (unlinkat(dirFd_, journalName_.c_str(), 0) != 0 || fsync(dirFd_) != 0) {
    result.failure = std::string("the journal could not be removed: ") + std::strerror(errno);
  }
  slotOf_.clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  return result;
}

void ImageJournal::Drop() {
  RemoveJournal();
  // The number moves on when staged writes are thrown away, here and in Commit's failure paths
  // that remove the journal. A successful commit leaves it alone, since Read returns the same
  // bytes before and after.
  ++generation_;
}

}  // namespace pc
