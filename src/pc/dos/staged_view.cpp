#include "pc/dos/staged_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "pc/dos/host_root.h"

namespace pc {

namespace {

constexpr mode_t kAllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kMadeDirectoryMode = S_IFDIR | kNewDirectoryMode;
constexpr uint64_t kLargestDosSize = UINT32_MAX;

// Read-only follows the owner's write bit alone: mode 0444 gives archive plus read-only, while
// 0644 gives archive only. Directories report size 0 whatever the host says.
MediumEntry ToMediumEntry(const std::string& name, const struct stat& info) {
  MediumEntry entry;
  entry.name = name;
  entry.directory = S_ISDIR(info.st_mode);
  if (entry.directory)
    entry.attributes = kAttrDirectory;
  else
    entry.attributes = kAttrArchive | ((info.st_mode & S_IWUSR) ? 0 : kAttrReadOnly);
  entry.size = entry.directory ? 0 : uint32_t(std::min<uint64_t>(info.st_size, kLargestDosSize));
  entry.stamp = ToDosDateTime(info.st_mtime);
  return entry;
}

// The DOS error of the host call that just failed; a failing disk is thrown.
DosError HostError(DosError otherwise, DiskArea area, bool write) {
  // Reads errno, so nothing that may change it can come between the failed host call and this one.
  if (IsDiskFailure(errno)) throw HostDiskFailure{area, write};
  return DosErrorOf(errno, otherwise);
}

// The directory a host entry or a DOS path is in (both are lists of names).
HostPath ParentOf(const HostPath& path) {
  // The path needs at least one name; for an empty one, end() - 1 would lie before the beginning.
  // Callers that accept the root deal with it first, as Stat does.
  return HostPath(path.begin(), path.end() - 1);
}

// Whether path is an entry of directory dir.
bool IsChildOf(const HostPath& path, const HostPath& dir) {
  // The size test comes first and also keeps std::equal within path. With dir {A}, the path {A, B}
  // is a child, but {A} and {A, B, C} are not.
  return path.size() == dir.size() + 1 && std::equal(dir.begin(), dir.end(), path.begin());
}

}  // namespace

ViewNode::~ViewNode() {
  // Handles may keep the content alive after its node is gone. Clearing the flag tells Flush that
  // the file no longer has a name, so a failed write to it does not fail the whole flush.
  if (content) content->attached = false;
}

struct StagedView::Cursor {
  ViewNode* node = nullptr;
  // Its host directory, where the run found it; none for a directory the run made.
  std::optional<HostPath> host;
  // The host names down to it as the commit leaves them.
  HostPath named;
  // Its host directory, open (the root's own descriptor for the root, else owned), and what
  // fstat says of it.
  int fd = -1;
  HostFd owned;
  struct stat info {};
  // The root's info is asked of the host only when a lookup needs it (DirInfo).
  bool infoPending = false;
  // Its host listing once Positions read it, and whether the positions are those of the node's
  // merged listing rather than the host listing's own (the same while the run touched nothing
  // in it).
  const HostListings::Listing* listing = nullptr;
  bool merged = false;
};

struct StagedView::Child {
  std::string dosName;
  ViewNode* node = nullptr;
  // The host entry it stands for, where the run found it: a node's origin, or for an entry with
  // no node its hostName in the host directory in (its cursor's, which outlives it). Neither for
  // an entry the run made. The whole path is built only where it is kept.
  const HostPath* origin = nullptr;
  const HostPath* in = nullptr;
  // The name the entry will have after the commit. Once it is renamed, this differs from
  // host->back(), which is still the name to open on the host.
  std::string hostName;
  bool directory = false;
  // The host entry as the lookup found it, when the entry has no node.
  std::optional<struct stat> hostInfo;

  bool onHost() const { return origin || in; }
  HostPath HostPathOf() const { return origin ? *origin : ChildPath(*in, hostName); }
  std::string JoinedPath() const {
    return origin ? JoinHostPath(*origin) : JoinHostPath(*in, hostName);
  }
  HostPath FoundParent() const { return origin ? ParentOf(*origin) : *in; }
  // Its host name where the run found it.
  const std::string& foundName() const { return origin ? origin->back() : hostName; }
  // Whether it was found in dir's host directory, so that dir's descriptor reaches it.
  bool FoundIn(const Cursor& dir) const {
    if (!dir.host || dir.fd < 0) return false;
    return origin ? IsChildOf(*origin, *dir.host) : in == &*dir.host;
  }
};

StagedView::Child StagedView::NodeChild(const std::string& dosName, ViewNode* node) {
  Child child;
  child.dosName = dosName;
  child.node = node;
  if (node->origin) child.origin = &*node->origin;
  child.hostName = node->hostName;
  child.directory = node->directory;
  return child;
}

StagedView::Child StagedView::HostChild(const Cursor& dir, HostEntry&& entry) {
  Child child;
  child.dosName = std::move(entry.dosName);
  child.in = &*dir.host;
  child.hostName = std::move(entry.hostName);
  child.directory = entry.directory;
  child.hostInfo = entry.info;
  return child;
}

StagedView::StagedView(HostRoot& root) : root_(root) {
  StartAgain();
}

StagedView::~StagedView() = default;

void StagedView::BeginCall(uint64_t call) {
  rootInfo_.reset();
  call_ = call;
  if (found_ && found_->call + 1 < call) found_.reset();
}

void StagedView::StartAgain() {
  // A file a handle still has open stays that handle's file, found again under its name.
  std::vector<std::pair<DosPath, std::shared_ptr<FileContent>>> open;
  if (tree_) CollectOpen(*tree_, {}, open);
  for (std::weak_ptr<FileContent>& weak : contents_)
    if (std::shared_ptr<FileContent> content = weak.lock()) content->Committed();
  std::erase_if(contents_, [](const std::weak_ptr<FileContent>& c) { return c.expired(); });
  contentsPruned_ = contents_.size();
  tree_ = std::make_unique<ViewNode>();
  tree_->directory = true;
  tree_->origin = HostPath{};
  removals_.clear();
  leaving_.clear();
  rootInfo_.reset();
  found_.reset();
  for (auto& [path, content] : open) {
    try {
      DosResult<Cursor> dir = Walk(ParentOf(path), true);
      if (!dir.ok()) continue;
      std::optional<Child> child = StepInto(*dir, path.back(), true);
      if (!child || child->directory || child->node->content) continue;
      content->reopen = Reopener(child->FoundParent(), child->foundName());
      child->node->content = std::move(content);
      child->node->content->attached = true;
    } catch (const HostDiskFailure&) {
    }
  }
}

bool StagedView::Flush(std::string& failure) {
  for (const std::weak_ptr<FileContent>& weak : contents_) {
    std::shared_ptr<FileContent> content = weak.lock();
    if (!content) continue;
    if (content->attached && !content->Materialize()) {
      failure = std::string("a file could not be written: ") + std::strerror(errno);
      return false;
    }
    if (content->Flush() || !content->attached) continue;
    failure = std::string("a file's data could not be written: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void StagedView::CollectOpen(const ViewNode& dir, const DosPath& path,
                             std::vector<std::pair<DosPath, std::shared_ptr<FileContent>>>& open) {
  for (const auto& [dosName, child] : dir.children) {
    if (!child) continue;
    if (child->directory)
      CollectOpen(*child, ChildPath(path, dosName), open);
    else if (child->content && child->content.use_count() > 1)
      open.emplace_back(ChildPath(path, dosName), child->content);
  }
}

std::shared_ptr<FileContent> StagedView::OpenContent(const std::string& joined,
                                                     const struct stat& info) {
  auto open = unnamed_.find(joined);
  if (open == unnamed_.end()) return nullptr;
  std::shared_ptr<FileContent> content = open->second.lock();
  // The host file may have been replaced since (by a commit, or by someone else).
  struct stat now;
  if (!content || content->Fd() < 0 || fstat(content->Fd(), &now) != 0 ||
      now.st_dev != info.st_dev || now.st_ino != info.st_ino) {
    unnamed_.erase(open);
    return nullptr;
  }
  return content;
}

std::function<HostFd()> StagedView::Reopener(HostPath parent, const std::string& name) const {
  const int root = root_.fd();
  return [root, parent = std::move(parent), name] {
    HostFd dir = OpenDirectoryBeneath(root, parent);
    return dir.valid() ? OpenRegularFileIn(dir.get(), name, false) : HostFd();
  };
}

std::shared_ptr<FileContent> StagedView::NewContent(HostFd fd, std::function<HostFd()> reopen) {
  auto content = std::make_shared<FileContent>(std::move(fd), root_.stage(), std::move(reopen));
  // Expired entries are swept only when the list has more than doubled since the last sweep, which
  // keeps the cost per new content small. If 10 were left last time, the next sweep comes at 2 *
  // 10 + 16 = 36.
  if (contents_.size() >= 2 * contentsPruned_ + 16) {
    std::erase_if(contents_, [](const std::weak_ptr<FileContent>& c) { return c.expired(); });
    contentsPruned_ = contents_.size();
  }
  contents_.push_back(content);
  return content;
}

StagedView::Cursor StagedView::RootCursor() {
  Cursor root;
  root.node = tree_.get();
  root.host = HostPath{};
  if (root_.fd() < 0) return root;
  root.fd = root_.fd();
  // Which directory it is needs no host call; its times wait until a lookup needs them.
  root.info.st_dev = root_.device();
  root.info.st_ino = root_.inode();
  root.infoPending = true;
  return root;
}

const struct stat* StagedView::DirInfo(Cursor& dir) {
  if (dir.infoPending) {
    // Asked once a call, not again as a search goes on, and never for a path through directories
    // the run made.
    if (!rootInfo_) {
      struct stat info;
      if (fstat(root_.fd(), &info) != 0) return nullptr;
      rootInfo_ = info;
    }
    dir.info = *rootInfo_;
    dir.infoPending = false;
  }
  return &dir.info;
}

const HostListings::Listing* StagedView::ListingOf(Cursor& dir) {
  const struct stat* info = DirInfo(dir);
  return info ? root_.listings().Of(dir.fd, *info) : nullptr;
}

DosResult<StagedView::Cursor> StagedView::Walk(const DosPath& path, bool materialize) {
  // Every way out returns the one result, so that the cursor is built in it and never moved.
  DosResult<Cursor> dir(RootCursor());
  if (dir->fd < 0) dir = DosError::PathNotFound;
  for (size_t i = 0; i < path.size() && dir.ok(); ++i) {
    std::optional<Child> child = StepInto(*dir, path[i], materialize);
    std::optional<Cursor> next;
    if (child && child->directory) next = Descend(*dir, *child);
    if (next)
      *dir = std::move(*next);
    else
      dir = DosError::PathNotFound;
  }
  return dir;
}

std::optional<StagedView::Child> StagedView::StepInto(Cursor& dir, const std::string& dosName,
                                                      bool materialize) {
  if (dir.node) {
    auto kept = dir.node->children.find(dosName);
    if (kept != dir.node->children.end()) {
      if (!kept->second) return std::nullopt;
      return NodeChild(dosName, kept->second.get());
    }
  }
  if (!dir.host || dir.fd < 0) return std::nullopt;
  const HostListings::Listing* listing = ListingOf(dir);
  if (!listing) {
    if (IsDiskFailure(errno)) throw HostDiskFailure{DiskArea::Directory, false};
    return std::nullopt;
  }
  std::optional<HostEntry> entry = root_.listings().Lookup(dir.fd, *listing, dosName);
  if (!entry) return std::nullopt;
  Child child = HostChild(dir, std::move(*entry));
  if (materialize && dir.node) {
    auto node = std::make_unique<ViewNode>();
    node->directory = child.directory;
    node->hostName = child.hostName;
    node->origin = child.HostPathOf();
    // A file already open keeps its one content.
    if (!node->directory && !unnamed_.empty())
      if (std::optional<struct stat> info = InfoOf(dir, child)) {
        node->content = OpenContent(child.JoinedPath(), *info);
        if (node->content) node->content->attached = true;
      }
    child.node = node.get();
    child.origin = &*node->origin;
    child.in = nullptr;
    dir.node->children.emplace(dosName, std::move(node));
    ++dir.node->version;
  }
  return child;
}

std::optional<StagedView::Cursor> StagedView::Descend(const Cursor& dir, const Child& child) {
  Cursor next;
  next.node = child.node;
  next.named = ChildPath(dir.named, child.hostName);
  if (!child.onHost()) return next;
  next.host = child.HostPathOf();
  if (child.FoundIn(dir))
    next.owned = HostFd(openat(dir.fd, child.foundName().c_str(), kDirectoryFlags));
  else
    next.owned = OpenDirectoryBeneath(root_.fd(), *next.host);
  next.fd = next.owned.get();
  // A directory that has gone, or that a link has taken the place of, leads nowhere.
  if (next.fd < 0 || fstat(next.fd, &next.info) != 0) {
    if (IsDiskFailure(errno)) throw HostDiskFailure{DiskArea::Directory, false};
    return std::nullopt;
  }
  return next;
}

std::optional<struct stat> StagedView::InfoOf(const Cursor& dir, const Child& child) {
  struct stat info {};
  if (child.node && child.node->content) {
    if (!child.node->content->Stat(info)) return std::nullopt;
    return info;
  }
  if (child.hostInfo) return child.hostInfo;
  if (!child.onHost()) {
    info.st_mode = kMadeDirectoryMode;
    info.st_mtime = child.node ? child.node->made : 0;
    return info;
  }
  bool found;
  if (child.FoundIn(dir)) {
    found = StatIn(dir.fd, child.foundName(), info);
  } else {
    HostFd parent = OpenDirectoryBeneath(root_.fd(), child.FoundParent());
    found = parent.valid() && StatIn(parent.get(), child.foundName(), info);
  }
  if (!found) {
    if (IsDiskFailure(errno)) throw HostDiskFailure{DiskArea::Directory, false};
    return std::nullopt;
  }
  // An entry of another kind in its place since the directory was listed is not this one.
  if (S_ISDIR(info.st_mode) != child.directory || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
    return std::nullopt;
  return info;
}

DosResult<std::shared_ptr<FileContent>> StagedView::ContentOf(const Cursor& dir,
                                                              const Child& child) {
  if (child.node && child.node->content) return child.node->content;
  if (!child.onHost()) return DosError::AccessDenied;
  std::shared_ptr<FileContent> content;
  std::string joined = child.JoinedPath();
  if (unnamed_.contains(joined))
    if (std::optional<struct stat> info = InfoOf(dir, child)) content = OpenContent(joined, *info);
  if (!content) {
    HostFd other;
    int parent = dir.fd;
    if (!child.FoundIn(dir)) {
      other = OpenDirectoryBeneath(root_.fd(), child.FoundParent());
      parent = other.get();
    }
    if (parent < 0) return HostError(DosError::PathNotFound, DiskArea::Directory, false);
    struct stat opened;
    HostFd file = child.FoundIn(dir) ? TakeFound(dir, child.foundName(), opened) : HostFd();
    if (!file.valid()) file = OpenRegularFileIn(parent, child.foundName(), false, &opened);
    if (!file.valid()) return HostError(DosError::AccessDenied, DiskArea::Directory, false);
    content = NewContent(std::move(file), Reopener(child.FoundParent(), child.foundName()));
    content->Opened(opened);
    if (unnamed_.size() >= 2 * unnamedPruned_ + 16) {
      std::erase_if(unnamed_, [](const auto& kept) { return kept.second.expired(); });
      unnamedPruned_ = unnamed_.size();
    }
    unnamed_.insert_or_assign(std::move(joined), content);
  }
  if (child.node) {
    child.node->content = content;
    content->attached = true;
  }
  return content;
}

bool StagedView::OnStageDevice(const Cursor& dir) const {
  // Only what is on the drive's own file system can reach its place through the stage by a
  // rename; a directory the run made is where its parent is.
  return dir.fd < 0 || dir.info.st_dev == root_.device();
}

DosResult<StagedView::Placement> StagedView::PlacementFor(Cursor& dir, const std::string& dosName,
                                                          bool directory, bool hasOrigin) {
  if (!OnStageDevice(dir)) return DosError::AccessDenied;
  for (const auto& [hostName, doomedDirectory] : dir.node->doomed) {
    if (doomedDirectory != directory || DosUpper(hostName) != dosName) continue;
    // A new file takes the deleted file's place, so the commit replaces it in one rename, and
    // the user's spelling of the name stays.
    return Placement{hostName, !directory && !hasOrigin};
  }
  if (dir.host && dir.fd >= 0) {
    // An entry DOS cannot see (a link, a device) may stand under the new name: it is never
    // replaced. What stands there and the commit takes away first is no obstacle. The new name
    // is a DOS name, so whatever has it is in the listing.
    const HostListings::Listing* listing = ListingOf(dir);
    struct stat info;
    const bool taken =
        listing ? HostListings::Names(*listing, dosName) : StatIn(dir.fd, dosName, info);
    if (taken && !leaving_.contains(JoinHostPath(ChildPath(*dir.host, dosName))))
      return DosError::AccessDenied;
  }
  return Placement{dosName, false};
}

void StagedView::Place(ViewNode& dir, const std::string& dosName, const Placement& placement,
                       std::unique_ptr<ViewNode> node) {
  node->hostName = placement.hostName;
  if (placement.adopts) {
    std::erase_if(dir.doomed, [&](const auto& doomed) {
      return !doomed.second && doomed.first == node->hostName;
    });
    node->origin = ChildPath(*dir.origin, node->hostName);
    leaving_.erase(JoinHostPath(*node->origin));
  }
  dir.children.insert_or_assign(dosName, std::move(node));
  ++dir.version;
}

void StagedView::Drop(ViewNode& dir, const std::string& dosName) {
  auto kept = dir.children.find(dosName);
  std::unique_ptr<ViewNode> node = std::move(kept->second);
  ++dir.version;
  // A file deleted while a handle holds it open leaves its name in the staged directory free
  // for a new one; else it goes with the node.
  if (node->content && node->content.use_count() > 1 &&
      node->content->StagedAs(dir.staged.get(), node->hostName))
    node->content->MoveStaged(nullptr);
  if (!node->origin) return;
  const HostPath& origin = *node->origin;
  if (node->directory)
    for (const auto& [hostName, directory] : node->doomed)
      removals_.push_back(Removal{ChildPath(origin, hostName), directory});
  if (node->moved)
    removals_.push_back(Removal{origin, node->directory});
  else
    dir.doomed.emplace_back(node->hostName, node->directory);
  leaving_.insert(JoinHostPath(origin));
}

DosStatus StagedView::FollowInStage(const ViewNode& from, ViewNode& node, const ViewNode& to,
                                    const std::string& hostName) {
  bool moved = true;
  if (node.staged)
    moved = root_.stage()->MoveDirectory(*node.staged, to.staged, hostName);
  else if (node.content && node.content->StagedAs(from.staged.get(), node.hostName))
    moved = node.content->MoveStaged(to.staged, hostName);
  if (moved) return {};
  return HostError(DosError::AccessDenied, DiskArea::Directory, true);
}

size_t StagedView::Positions(Cursor& dir) {
  dir.listing = nullptr;
  if (dir.host && dir.fd >= 0) {
    dir.listing = ListingOf(dir);
    if (!dir.listing && IsDiskFailure(errno)) throw HostDiskFailure{DiskArea::Directory, false};
  }
  dir.merged = dir.node && !dir.node->children.empty();
  if (!dir.merged) return dir.listing ? dir.listing->inOrder.size() : 0;
  ViewNode& node = *dir.node;
  const uint64_t serial = dir.listing ? dir.listing->serial : 0;
  if (node.listed.version == node.version && node.listed.serial == serial)
    return node.listed.entries.size();
  // The host's entries the run has not touched, and the run's own, in byte order of the host
  // names they have or will have: the order the next run finds them in.
  // Sorted as indexes: a listing may hold thousands of names.
  std::vector<const std::string*> hostNames;
  std::vector<ViewNode::Listed> merged;
  if (dir.listing) {
    const std::vector<HostListings::Named>& inOrder = dir.listing->inOrder;
    hostNames.reserve(inOrder.size() + node.children.size());
    merged.reserve(inOrder.size() + node.children.size());
    for (size_t i = 0; i < inOrder.size(); ++i)
      if (!node.children.contains(inOrder[i].dosName)) {
        hostNames.push_back(&inOrder[i].hostName);
        merged.push_back({inOrder[i].dosName, nullptr, i});
      }
  }
  for (const auto& [dosName, child] : node.children)
    if (child) {
      hostNames.push_back(&child->hostName);
      merged.push_back({dosName, child.get(), 0});
    }
  std::vector<size_t> order(merged.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return *hostNames[a] < *hostNames[b]; });
  std::vector<ViewNode::Listed>& entries = node.listed.entries;
  entries.clear();
  entries.reserve(merged.size());
  node.listed.byName.clear();
  node.listed.byName.reserve(merged.size());
  for (size_t i : order) {
    node.listed.byName[merged[i].dosName].push_back(entries.size());
    entries.push_back(std::move(merged[i]));
  }
  node.listed.version = node.version;
  node.listed.serial = serial;
  return entries.size();
}

const std::string& StagedView::NameAt(const Cursor& dir, size_t position) const {
  if (dir.merged) return dir.node->listed.entries[position].dosName;
  return dir.listing->inOrder[position].dosName;
}

std::optional<StagedView::Child> StagedView::EntryAt(Cursor& dir, size_t position) {
  size_t hostIndex = position;
  if (dir.merged) {
    const ViewNode::Listed& listed = dir.node->listed.entries[position];
    if (ViewNode* node = listed.node) return NodeChild(listed.dosName, node);
    hostIndex = listed.hostIndex;
  }
  std::optional<HostEntry> entry = root_.listings().VisibleAt(dir.fd, *dir.listing, hostIndex);
  if (!entry) return std::nullopt;
  return HostChild(dir, std::move(*entry));
}

DosResult<MediumEntry> StagedView::Stat(const DosPath& path) {
  if (path.empty()) {
    Cursor root = RootCursor();
    const struct stat* info = root.fd < 0 ? nullptr : DirInfo(root);
    if (!info) return DosError::PathNotFound;
    return ToMediumEntry("", *info);
  }
  DosResult<Cursor> dir = Walk(ParentOf(path), false);
  if (!dir.ok()) return dir.error();
  std::optional<Child> child = StepInto(*dir, path.back(), false);
  if (!child) return DosError::FileNotFound;
  std::optional<struct stat> info = InfoOf(*dir, *child);
  if (!info) return DosError::FileNotFound;
  return ToMediumEntry(child->dosName, *info);
}

// The search includes from itself, so going on after a hit takes the returned position plus one.
// The name filter runs first because it needs only the listing, which spares a lookup and a stat
// for each entry it rejects.
DosResult<std::optional<ScannedEntry>> StagedView::Scan(const DosPath& directory, size_t from,
                                                        const NameFilter& wanted,
                                                        const EntryFilter& accepted) {
  DosResult<Cursor> dir = Walk(directory, false);
  if (!dir.ok()) return DosError::PathNotFound;
  const size_t positions = Positions(*dir);
  for (size_t i = from; i < positions; ++i) {
    if (!wanted(NameAt(*dir, i))) continue;
    std::optional<Child> child = EntryAt(*dir, i);
    if (!child) continue;
    std::optional<struct stat> info = InfoOf(*dir, *child);
    if (!info) continue;
    MediumEntry found = ToMediumEntry(child->dosName, *info);
    if (accepted(found)) return std::optional<ScannedEntry>(ScannedEntry{found, i});
  }
  return std::optional<ScannedEntry>();
}

DosResult<std::optional<ScannedEntry>> StagedView::FindName(const DosPath& directory,
                                                            const std::string& dosName,
                                                            const EntryFilter& accepted) {
  DosResult<Cursor> dir = Walk(directory, false);
  if (!dir.ok()) return DosError::PathNotFound;
  if (std::optional<MediumEntry> entry = StatByDosName(*dir, dosName)) {
    if (!accepted(*entry)) return std::optional<ScannedEntry>();
    return std::optional<ScannedEntry>(ScannedEntry{*entry, kPastEveryEntry});
  }
  Positions(*dir);
  // The positions of the name, in order: listed by the node, or linked in the host listing.
  const std::vector<size_t>* listed = nullptr;
  size_t linked = HostListings::kNoIndex;
  if (dir->merged) {
    auto named = dir->node->listed.byName.find(dosName);
    if (named != dir->node->listed.byName.end()) listed = &named->second;
  } else if (dir->listing) {
    auto first = dir->listing->firstOfDosName.find(dosName);
    if (first != dir->listing->firstOfDosName.end()) linked = first->second;
  }
  size_t taken = 0;
  auto next = [&]() -> std::optional<size_t> {
    if (listed)
      return taken < listed->size() ? std::optional<size_t>((*listed)[taken++]) : std::nullopt;
    if (linked == HostListings::kNoIndex) return std::nullopt;
    return std::exchange(linked, dir->listing->inOrder[linked].nextOfName);
  };
  // Of host names that differ only in case, the first visible is the entry.
  while (std::optional<size_t> at = next()) {
    const size_t position = *at;
    std::optional<Child> child = EntryAt(*dir, position);
    if (!child) continue;
    std::optional<struct stat> info = InfoOf(*dir, *child);
    if (!info) continue;
    MediumEntry found = ToMediumEntry(child->dosName, *info);
    if (!accepted(found)) break;
    return std::optional<ScannedEntry>(ScannedEntry{found, position});
  }
  return std::optional<ScannedEntry>();
}

const HostListings::Named* StagedView::NamedOnHostAsInDos(const Cursor& dir,
                                                          const std::string& dosName) const {
  if (!dir.host || dir.fd < 0 || (dir.node && dir.node->children.contains(dosName))) return nullptr;
  const HostListings::Listing* kept = root_.listings().Kept(dir.info.st_dev, dir.info.st_ino);
  return kept ? HostListings::FirstHostNamed(*kept, dosName) : nullptr;
}

std::optional<MediumEntry> StagedView::StatByDosName(const Cursor& dir,
                                                     const std::string& dosName) {
  const HostListings::Named* named = NamedOnHostAsInDos(dir, dosName);
  if (!named) return std::nullopt;
  struct stat info;
  if (named->kind == DT_REG) {
    if (HostFd file = OpenRegularFileIn(dir.fd, dosName, false, &info); file.valid()) {
      found_.emplace(
          FoundFile{call_, dir.info.st_dev, dir.info.st_ino, dosName, std::move(file), info});
      return ToMediumEntry(dosName, info);
    }
  }
  // A directory, a file that cannot be read, or one of another kind by now.
  if (!StatIn(dir.fd, dosName, info) || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
    return std::nullopt;
  return ToMediumEntry(dosName, info);
}

HostFd StagedView::TakeFound(const Cursor& dir, const std::string& name, struct stat& info) {
  if (!found_ || found_->call + 1 < call_ || found_->device != dir.info.st_dev ||
      found_->directory != dir.info.st_ino || found_->name != name)
    return HostFd();
  HostFd file = std::move(found_->fd);
  info = found_->info;
  found_.reset();
  return file;
}

std::shared_ptr<FileContent> StagedView::OpenByDosName(Cursor& dir, const std::string& dosName) {
  // Nothing but a regular file is opened without a look first: opening a device could start it.
  const HostListings::Named* named = NamedOnHostAsInDos(dir, dosName);
  if (!named || named->kind != DT_REG) return nullptr;
  DosResult<std::shared_ptr<FileContent>> content =
      ContentOf(dir, HostChild(dir, HostEntry{dosName, dosName, false, std::nullopt}));
  return content.ok() ? *content : nullptr;
}

DosResult<std::shared_ptr<FileContent>> StagedView::Open(const DosPath& path, bool write) {
  DosResult<Cursor> dir = Walk(ParentOf(path), write);
  if (!dir.ok()) return dir.error();
  if (!write)
    if (std::shared_ptr<FileContent> content = OpenByDosName(*dir, path.back())) return content;
  std::optional<Child> child = StepInto(*dir, path.back(), write);
  if (!child) return DosError::FileNotFound;
  if (child->directory) return DosError::AccessDenied;
  if (write && !OnStageDevice(*dir)) return DosError::AccessDenied;
  return ContentOf(*dir, *child);
}

DosResult<std::shared_ptr<FileContent>> StagedView::Create(const DosPath& path) {
  DosResult<Cursor> dir = Walk(ParentOf(path), true);
  if (!dir.ok()) return dir.error();
  const std::string& name = path.back();
  if (std::optional<Child> child = StepInto(*dir, name, true)) {
    if (child->directory) return DosError::AccessDenied;
    if (!OnStageDevice(*dir)) return DosError::AccessDenied;
    ViewNode& node = *child->node;
    if (!node.content) {
      // Handles already open on the file see it emptied.
      if (std::optional<struct stat> info = InfoOf(*dir, *child))
        node.content = OpenContent(JoinHostPath(*node.origin), *info);
      if (!node.content) node.content = NewContent(HostFd());
      node.content->attached = true;
    }
    if (!node.content->Empty()) return HostError(DosError::AccessDenied, DiskArea::Directory, true);
    return node.content;
  }
  DosResult<Placement> placement = PlacementFor(*dir, name, false, false);
  if (!placement.ok()) return placement.error();
  std::shared_ptr<FileContent> content = NewContent(HostFd());
  // In a directory the run made, the file is made where the commit will find it in place.
  const std::shared_ptr<StagedDirectory>& staged = dir->node->staged;
  if (!(staged ? content->CreateIn(staged, placement->hostName) : content->Empty()))
    return HostError(DosError::AccessDenied, DiskArea::Directory, true);
  auto node = std::make_unique<ViewNode>();
  node->content = content;
  content->attached = true;
  Place(*dir->node, name, *placement, std::move(node));
  return content;
}

// Open handles keep working after this: they share ownership of the content, which merely loses
// its attached flag when Drop destroys the node.
DosStatus StagedView::Delete(const DosPath& path) {
  DosResult<Cursor> dir = Walk(ParentOf(path), true);
  if (!dir.ok()) return dir.error();
  std::optional<Child> child = StepInto(*dir, path.back(), true);
  if (!child) return DosError::FileNotFound;
  if (child->directory) return DosError::AccessDenied;
  Drop(*dir->node, path.back());
  return {};
}

DosStatus StagedView::Rename(const DosPath& from, const DosPath& to) {
  DosResult<Cursor> source = Walk(ParentOf(from), true);
  if (!source.ok()) return source.error();
  std::optional<Child> child = StepInto(*source, from.back(), true);
  if (!child) return DosError::FileNotFound;
  if (child->node->origin) {
    // The commit moves a host entry through the stage: it must be on the drive's file system.
    std::optional<struct stat> info = InfoOf(*source, *child);
    if (!OnStageDevice(*source) || !info || info->st_dev != root_.device())
      return DosError::AccessDenied;
  }
  DosResult<Cursor> target = Walk(ParentOf(to), true);
  if (!target.ok()) return target.error();
  if (StepInto(*target, to.back(), false)) return DosError::AccessDenied;
  DosResult<Placement> placement =
      PlacementFor(*target, to.back(), child->directory, child->node->origin.has_value());
  if (!placement.ok()) return placement.error();
  DosStatus followed =
      FollowInStage(*source->node, *child->node, *target->node, placement->hostName);
  if (!followed.ok()) return followed;
  ViewNode& parent = *source->node;
  auto kept = parent.children.find(from.back());
  std::unique_ptr<ViewNode> node = std::move(kept->second);
  ++parent.version;
  if (node->origin && !node->moved) {
    node->moved = true;
    leaving_.insert(JoinHostPath(*node->origin));
  }
  Place(*target->node, to.back(), *placement, std::move(node));
  return {};
}

DosStatus StagedView::MakeDirectory(const DosPath& path) {
  DosResult<Cursor> dir = Walk(ParentOf(path), true);
  if (!dir.ok()) return dir.error();
  if (StepInto(*dir, path.back(), false)) return DosError::AccessDenied;
  DosResult<Placement> placement = PlacementFor(*dir, path.back(), true, false);
  if (!placement.ok()) return placement.error();
  auto node = std::make_unique<ViewNode>();
  node->directory = true;
  node->made = time(nullptr);
  node->staged = root_.stage()->MakeDirectory(dir->node->staged, placement->hostName);
  if (!node->staged) return HostError(DosError::AccessDenied, DiskArea::Directory, true);
  Place(*dir->node, path.back(), *placement, std::move(node));
  return {};
}

DosStatus StagedView::RemoveDirectory(const DosPath& path) {
  DosResult<Cursor> dir = Walk(ParentOf(path), true);
  if (!dir.ok()) return DosError::PathNotFound;
  std::optional<Child> child = StepInto(*dir, path.back(), true);
  if (!child || !child->directory) return DosError::PathNotFound;
  std::optional<Cursor> inner = Descend(*dir, *child);
  if (!inner) return DosError::PathNotFound;
  const size_t positions = Positions(*inner);
  for (size_t i = 0; i < positions; ++i)
    if (EntryAt(*inner, i)) return DosError::AccessDenied;
  if (inner->host) {
    // What DOS cannot see in it (other names, links) keeps it on the host: the commit could not
    // remove it.
    std::vector<std::string> names;
    if (!ListNames(inner->fd, names))
      return HostError(DosError::AccessDenied, DiskArea::Directory, false);
    for (const std::string& name : names)
      if (!leaving_.contains(JoinHostPath(ChildPath(*inner->host, name))))
        return DosError::AccessDenied;
  }
  if (child->node->staged && !root_.stage()->RemoveDirectory(*child->node->staged))
    return HostError(DosError::AccessDenied, DiskArea::Directory, true);
  Drop(*dir->node, path.back());
  return {};
}

DosStatus StagedView::SetReadOnly(const DosPath& path, bool readOnly) {
  DosResult<Cursor> dir = Walk(ParentOf(path), true);
  if (!dir.ok()) return dir.error();
  std::optional<Child> child = StepInto(*dir, path.back(), true);
  if (!child) return DosError::FileNotFound;
  if (child->directory) return {};
  std::optional<struct stat> info = InfoOf(*dir, *child);
  if (!info) return DosError::FileNotFound;
  // Returns early when the attribute already has the wanted value, so the file does not get a
  // staged content for nothing.
  if (readOnly == ((info->st_mode & S_IWUSR) == 0)) return {};
  if (!OnStageDevice(*dir)) return DosError::AccessDenied;
  DosResult<std::shared_ptr<FileContent>> content = ContentOf(*dir, *child);
  if (!content.ok()) return content.error();
  FileContent& file = **content;
  // Has to come before fchmod: the content may still hold the host file's own descriptor, and the
  // mode would then change in place on the host.
  if (!file.MakeOwn()) return HostError(DosError::AccessDenied, DiskArea::Directory, true);
  mode_t mode = info->st_mode & 07777;
  // Setting clears all three write bits, clearing gives back only the owner's: 0664 becomes 0444,
  // and then 0644.
  mode = readOnly ? (mode & ~kAllWriteBits) : (mode | S_IWUSR);
  if (fchmod(file.Fd(), mode) != 0)
    return HostError(DosError::AccessDenied, DiskArea::Directory, true);
  file.Touched();
  file.Idle();
  return {};
}

uint64_t StagedView::BytesInUse() {
  Cursor root = RootCursor();
  if (root.fd < 0) return 0;
  std::set<std::pair<dev_t, ino_t>> seen;
  return BytesBelow(root, seen);
}

// Adds up file lengths in full, without the 32-bit clamp. Only directories are recorded in seen,
// so a second way into the same directory adds 0, while a file with two names counts under each.
// Directories made by the run have no inode to record and are walked through the tree.
uint64_t StagedView::BytesBelow(Cursor& dir, std::set<std::pair<dev_t, ino_t>>& seen) {
  // A directory mounted inside itself must not make the walk endless.
  if (dir.fd >= 0 && !seen.insert({dir.info.st_dev, dir.info.st_ino}).second) return 0;
  uint64_t total = 0;
  const size_t positions = Positions(dir);
  for (size_t i = 0; i < positions; ++i) {
    std::optional<Child> child = EntryAt(dir, i);
    if (!child) continue;
    if (child->directory) {
      if (std::optional<Cursor> inner = Descend(dir, *child)) total += BytesBelow(*inner, seen);
    } else if (std::optional<struct stat> info = InfoOf(dir, *child)) {
      total += uint64_t(info->st_size);
    }
  }
  return total;
}

// A directory found on the host answers with its original place even after a rename. One made by
// the run answers with its future place: NEW made inside old, which was renamed to MOVED, gives
// {MOVED, NEW}.
std::optional<HostPath> StagedView::HostDirectoryOf(const DosPath& path) {
  DosResult<Cursor> dir = Walk(path, false);
  if (!dir.ok()) return std::nullopt;
  if (dir->host) return *dir->host;
  return dir->named;
}

bool StagedView::Reaches(const DosPath& path, dev_t device, ino_t inode) {
  DosResult<Cursor> dir = Walk(path, false);
  // A directory the run made has fd -1 and a zeroed info, so it is ruled out before device and
  // inode are compared.
  return dir.ok() && dir->fd >= 0 && dir->info.st_dev == device && dir->info.st_ino == inode;
}

}  // namespace pc
