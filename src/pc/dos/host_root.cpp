#include "pc/dos/host_root.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace pc {

namespace {

// Every root the process holds, by the directory's device and inode. Never destroyed: a root
// kept by a static of its own may go after the statics of this file.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<HostRoot>>& Held() {
  static auto* held = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<HostRoot>>;
  return *held;
}

}  // namespace

HostRoot::HostRoot(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(dir, ec);
  path_ = (ec ? std::filesystem::absolute(dir).lexically_normal() : canonical).string();
  // The one time the directory is looked up by name; links in the name the user gave lead to it.
  fd_ = HostFd(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info;
  if (fd_.valid() && fstat(fd_.get(), &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  } else {
    fd_ = HostFd();
  }
  stage_ = std::make_shared<Stage>(fd_.get());
  view_ = std::make_unique<StagedView>(*this);
}

HostRoot::~HostRoot() {
  // A root that goes before its run ended takes what it staged along: nothing of it was saved.
  // A commit under way stays for the next start to finish.
  stage_->Settle();
  if (locked_ && stage_->made() && !pending_) RemoveStage(fd_.get(), stage_->fd());
  auto& held = Held();
  auto kept = held.find({device_, inode_});
  if (kept != held.end() && kept->second.expired()) held.erase(kept);
}

std::shared_ptr<HostRoot> HostRoot::Hold(const std::filesystem::path& dir, bool writable) {
  std::shared_ptr<HostRoot> root(new HostRoot(dir));
  if (root->fd() >= 0) {
    auto& held = Held();
    auto [kept, added] = held.try_emplace({root->device_, root->inode_}, root);
    if (!added) {
      if (std::shared_ptr<HostRoot> earlier = kept->second.lock())
        root = std::move(earlier);
      else
        kept->second = root;
    }
  }
  if (writable) root->Lock();
  return root;
}

void HostRoot::Lock() {
  if (locked_ || fd_.get() < 0) return;
  if (flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw DriveUnavailable("is in use by another instmenu run");
    throw DriveUnavailable(std::string("cannot be locked: ") + std::strerror(errno));
  }
  locked_ = true;
  recovery_ = RecoverStage(fd_.get());
}

CommitResult HostRoot::Commit() {
  CommitResult result;
  if (fd_.get() < 0) return result;
  if (pending_) {
    // Another commit now would write its record over the one the next start needs.
    result.ok = false;
    result.pending = true;
    result.failure = "an earlier commit of the run is still to be finished";
    return result;
  }
  stage_->Settle();
  if (!view_->Flush(result.failure)) {
    result.ok = false;
    return result;
  }
  CommitPlan plan = PlanCommit(view_->tree(), view_->removals(), *stage_);
  if (plan.empty() && !stage_->made()) return result;
  CommitOutcome outcome = CarryOut(fd_.get(), *stage_, plan);
  result.ok = outcome.ok;
  result.pending = outcome.pending;
  result.unsynced = outcome.unsynced;
  pending_ = outcome.pending;
  result.failure = outcome.failure;
  if (outcome.ok) view_->StartAgain();
  // The commit changed host directories, perhaps within one tick of the host's clock, where
  // their times would not show it: every root of the process reads its directories afresh.
  for (const auto& [key, weak] : Held())
    if (std::shared_ptr<HostRoot> root = weak.lock()) root->listings_.Forget();
  listings_.Forget();
  return result;
}

void HostRoot::Drop() {
  if (fd_.get() < 0 || pending_) return;
  stage_->Settle();
  if (stage_->made()) RemoveStage(fd_.get(), stage_->fd());
  stage_->Removed();
  view_->StartAgain();
  listings_.Forget();
}

std::vector<CommitResult> HostRoot::CommitAll() {
  std::vector<std::shared_ptr<HostRoot>> roots;
  for (const auto& [key, weak] : Held())
    if (std::shared_ptr<HostRoot> root = weak.lock()) roots.push_back(std::move(root));
  std::vector<CommitResult> results;
  for (const std::shared_ptr<HostRoot>& root : roots) results.push_back(root->Commit());
  return results;
}

}  // namespace pc
