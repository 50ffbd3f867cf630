#include "pc/dos/commit_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

#include "pc/dos/commit_sync.h"
#include "pc/dos/host_root.h"

namespace pc {

namespace {

// The record while the first phase is under way, once it is done, and while it is written.
constexpr const char* kFirstPhaseRecord = "commit";
constexpr const char* kSecondPhaseRecord = "commit.placing";
constexpr const char* kUnfinishedRecord = "commit.new";
constexpr const char* kRecordHeader = "instmenu commit 1";
constexpr const char* kRecordEnd = "end";
// Deeper than any DOS path goes.
constexpr int kDeepestMerge = 64;

struct KindName {
  CommitOp::Kind kind;
  const char* name;
  bool hasTarget;
};
constexpr KindName kKindNames[] = {
    {CommitOp::Kind::Unlink, "unlink", false},
    {CommitOp::Kind::Move, "move", true},
    {CommitOp::Kind::RemoveDirectory, "rmdir", false},
    {CommitOp::Kind::MakeDirectory, "mkdir", false},
    {CommitOp::Kind::PlaceFile, "place", true},
    {CommitOp::Kind::PlaceDirectory, "placedir", true},
    {CommitOp::Kind::PlaceNewDirectory, "placenew", true},
};

const KindName& NameOf(CommitOp::Kind kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return k;
  return kKindNames[0];
}

class Planner {
 public:
  explicit Planner(Stage& stage) : stage_(stage) {}

  CommitPlan Plan(const ViewNode& tree, const std::vector<Removal>& removals) {
    for (const Removal& r : removals) (r.directory ? directories_ : files_).push_back(r.path);
    Gather(tree);
    CommitPlan plan;
    for (const HostPath& file : files_) plan.first.push_back(Op(CommitOp::Kind::Unlink, file));
    for (const auto& [node, origin] : fileMoves_) {
      movedNames_[node] = stage_.NewMoveName();
      plan.first.push_back({CommitOp::Kind::Move, {false, origin}, {true, {movedNames_[node]}}});
    }
    // Inner directories go before the ones they are in.
    std::stable_sort(directories_.begin(), directories_.end(),
                     [](const HostPath& a, const HostPath& b) { return a.size() > b.size(); });
    for (const HostPath& dir : directories_)
      plan.first.push_back(Op(CommitOp::Kind::RemoveDirectory, dir));
    MoveDirectories(plan);
    PlaceBelow(tree, {}, plan);
    return plan;
  }

 private:
  static CommitOp Op(CommitOp::Kind kind, const HostPath& path) {
    return CommitOp{kind, {false, path}, {}};
  }

  // What the first phase takes away.
  void Gather(const ViewNode& dir) {
    if (dir.origin)
      for (const auto& [hostName, directory] : dir.doomed)
        (directory ? directories_ : files_).push_back(ChildPath(*dir.origin, hostName));
    for (const auto& [dosName, child] : dir.children) {
      if (!child) continue;
      const ViewNode& c = *child;
      const bool moved = c.origin && c.moved;
      if (c.directory) {
        if (moved) directoryMoves_.emplace_back(&c, *c.origin);
        Gather(c);
      } else if (c.content && c.content->own) {
        // Its new content goes to the new name; the old file goes.
        if (moved) files_.push_back(*c.origin);
      } else if (moved) {
        fileMoves_.emplace_back(&c, *c.origin);
      }
    }
  }

  // Renamed directories go to the stage outermost first; one inside another that went before it
  // is then found in the stage.
  void MoveDirectories(CommitPlan& plan) {
    std::stable_sort(
        directoryMoves_.begin(), directoryMoves_.end(),
        [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    std::map<std::string, std::string> moved;
    for (const auto& [node, origin] : directoryMoves_) {
      CommitPath from{false, origin};
      for (size_t k = origin.size() - 1; k >= 1; --k) {
        auto outer = moved.find(JoinHostPath(HostPath(origin.begin(), origin.begin() + k)));
        if (outer == moved.end()) continue;
        from = CommitPath{true, {outer->second}};
        from.path.insert(from.path.end(), origin.begin() + k, origin.end());
        break;
      }
      const std::string name = stage_.NewMoveName();
      moved[JoinHostPath(origin)] = name;
      movedNames_[node] = name;
      plan.first.push_back({CommitOp::Kind::Move, from, {true, {name}}});
    }
  }

  // What the second phase puts in place, each directory before what goes into it.
  void PlaceBelow(const ViewNode& dir, const HostPath& at, CommitPlan& plan) {
    for (const auto& [dosName, child] : dir.children) {
      if (!child) continue;
      const ViewNode& c = *child;
      const CommitPath target{false, ChildPath(at, c.hostName)};
      const bool moved = c.origin && c.moved;
      if (c.directory) {
        if (c.staged) {
          plan.stagedDirectories.push_back(c.staged->Path());
          // One made inside another comes with it.
          if (!c.staged->parent)
            plan.second.push_back(
                {CommitOp::Kind::PlaceNewDirectory, {true, c.staged->Path()}, target});
        } else if (!c.origin) {
          plan.second.push_back({CommitOp::Kind::MakeDirectory, target, {}});
        } else if (moved) {
          plan.second.push_back(
              {CommitOp::Kind::PlaceDirectory, {true, {movedNames_.at(&c)}}, target});
        }
        PlaceBelow(c, target.path, plan);
      } else if (c.content && c.content->own) {
        if (c.content->StagedAs(dir.staged.get(), c.hostName))
          plan.stagedFiles.push_back(c.content->StagePath());
        else
          plan.second.push_back(
              {CommitOp::Kind::PlaceFile, {true, c.content->StagePath()}, target});
      } else if (moved) {
        plan.second.push_back({CommitOp::Kind::PlaceFile, {true, {movedNames_.at(&c)}}, target});
      }
    }
  }

  Stage& stage_;
  std::vector<HostPath> files_;
  std::vector<HostPath> directories_;
  std::vector<std::pair<const ViewNode*, HostPath>> fileMoves_;
  std::vector<std::pair<const ViewNode*, HostPath>> directoryMoves_;
  std::map<const ViewNode*, std::string> movedNames_;
};

// Record paths: "R:" below the held directory or "S:" below the stage, then the names with every
// byte but letters, digits, '.', '_' and '-' as %XX, joined by '/'.
std::string EncodePath(const CommitPath& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = path.inStage ? "S:" : "R:";
  for (size_t i = 0; i < path.path.size(); ++i) {
    if (i > 0) text += '/';
    for (unsigned char c : path.path[i]) {
      if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
        text += char(c);
      } else {
        text += '%';
        text += kHex[c >> 4];
        text += kHex[c & 15];
      }
    }
  }
  return text;
}

bool DecodePath(const std::string& text, CommitPath& path) {
  if (text.size() < 2 || text[1] != ':' || (text[0] != 'R' && text[0] != 'S')) return false;
  path.inStage = text[0] == 'S';
  path.path.assign(1, "");
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/') {
      path.path.emplace_back();
    } else if (c == '%') {
      if (i + 2 >= text.size()) return false;
      const std::string hex = text.substr(i + 1, 2);
      if (!std::isxdigit(uint8_t(hex[0])) || !std::isxdigit(uint8_t(hex[1]))) return false;
      path.path.back() += char(std::stoi(hex, nullptr, 16));
      i += 2;
    } else {
      path.path.back() += c;
    }
  }
  for (const std::string& name : path.path)
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
      return false;
  return true;
}

std::string Describe(const CommitPath& path) {
  return (path.inStage ? std::string(kStageName) + "/" : std::string()) + JoinHostPath(path.path);
}

// The directories the operations of a phase act in, each opened once while kept. The second
// phase keeps them all: it only makes and fills directories, so a path it opened goes on
// leading to the same one. The first moves directories away, so it forgets them after every
// operation.
class Directories {
 public:
  Directories(int root, int stage) : root_(root), stage_(stage) {}

  // The directory path is in; -1 with errno set when it cannot be opened.
  int ParentOf(const CommitPath& path) {
    const int base = path.inStage ? stage_ : root_;
    if (path.path.size() == 1) return base;
    const HostPath parent(path.path.begin(), path.path.end() - 1);
    const std::string key = (path.inStage ? "S:" : "R:") + JoinHostPath(parent);
    auto kept = open_.find(key);
    if (kept != open_.end()) return kept->second.get();
    HostFd dir = OpenDirectoryBeneath(base, parent);
    if (!dir.valid()) return -1;
    return open_.emplace(key, std::move(dir)).first->second.get();
  }
  void Forget() { open_.clear(); }

 private:
  int root_;
  int stage_;
  std::map<std::string, HostFd> open_;
};

// Whether entry name of dir, of the kind its directory told, is a directory.
bool IsDirectory(int dir, const std::string& name, unsigned char kind) {
  struct stat info;
  if (kind == DT_UNKNOWN) return StatIn(dir, name, info) && S_ISDIR(info.st_mode);
  return kind == DT_DIR;
}

// Moves what directory name of fromDir holds into directory to of toDir, which someone else made
// meanwhile: what has the same name there is replaced, a directory merged in turn. What was moved
// is gone from where it was, so doing it again after a kill goes on where it stopped.
bool MergeDirectory(int fromDir, const std::string& name, int toDir, const std::string& to,
                    int depth) {
  HostFd from(openat(fromDir, name.c_str(), kDirectoryFlags));
  HostFd into(openat(toDir, to.c_str(), kDirectoryFlags));
  std::vector<std::string> names;
  std::vector<unsigned char> kinds;
  if (!from.valid() || !into.valid() || depth == 0 || !ListNames(from.get(), names, &kinds))
    return false;
  for (size_t i = 0; i < names.size(); ++i) {
    struct stat there;
    if (IsDirectory(from.get(), names[i], kinds[i]) && StatIn(into.get(), names[i], there) &&
        S_ISDIR(there.st_mode)) {
      if (!MergeDirectory(from.get(), names[i], into.get(), names[i], depth - 1)) return false;
    } else if (renameat(from.get(), names[i].c_str(), into.get(), names[i].c_str()) != 0) {
      return false;
    }
  }
  if (fsync(into.get()) != 0) return false;
  unlinkat(fromDir, name.c_str(), AT_REMOVEDIR);
  return true;
}

// Carries out one operation; a failure is described in failure.
bool Apply(Directories& directories, const CommitOp& op, std::string& failure) {
  auto fail = [&](const char* what, const CommitPath& path) {
    failure = std::string("cannot ") + what + " " + Describe(path) + ": " + std::strerror(errno);
    return false;
  };
  struct stat info;
  switch (op.kind) {
    case CommitOp::Kind::Unlink: {
      const int dir = directories.ParentOf(op.path);
      if (dir < 0) return errno == ENOENT || fail("open the directory of", op.path);
      if (unlinkat(dir, op.path.path.back().c_str(), 0) == 0 || errno == ENOENT) return true;
      return fail("delete", op.path);
    }
    case CommitOp::Kind::RemoveDirectory: {
      const int dir = directories.ParentOf(op.path);
      if (dir < 0) return errno == ENOENT || fail("open the directory of", op.path);
      // A directory someone else has put files in since stays, with them.
      if (unlinkat(dir, op.path.path.back().c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT ||
          errno == ENOTEMPTY || errno == EEXIST)
        return true;
      return fail("remove the directory", op.path);
    }
    case CommitOp::Kind::MakeDirectory: {
      const int dir = directories.ParentOf(op.path);
      if (dir < 0) return fail("open the directory of", op.path);
      const std::string& name = op.path.path.back();
      if (mkdirat(dir, name.c_str(), kNewDirectoryMode) == 0) return true;
      if (errno == EEXIST && StatIn(dir, name, info) && S_ISDIR(info.st_mode)) return true;
      return fail("make the directory", op.path);
    }
    case CommitOp::Kind::Move:
    case CommitOp::Kind::PlaceFile:
    case CommitOp::Kind::PlaceDirectory:
    case CommitOp::Kind::PlaceNewDirectory: {
      const int to = directories.ParentOf(op.target);
      if (to < 0) return fail("open the directory of", op.target);
      const std::string& toName = op.target.path.back();
      // A move is done once its entry is in the stage.
      if (op.kind == CommitOp::Kind::Move && StatIn(to, toName, info)) return true;
      const int from = directories.ParentOf(op.path);
      const std::string& fromName = op.path.path.back();
      // What is gone from where it was has been moved or put in place before.
      if (from < 0) return errno == ENOENT || fail("open the directory of", op.path);
      if (op.kind == CommitOp::Kind::PlaceFile) {
        if (renameat(from, fromName.c_str(), to, toName.c_str()) == 0) return true;
        if (errno == ENOENT && !StatIn(from, fromName, info) && errno == ENOENT) return true;
        return fail("put in place", op.target);
      }
      if (!StatIn(from, fromName, info)) return errno == ENOENT || fail("look at", op.path);
      if (RenameWithoutReplacing(from, fromName, to, toName)) return true;
      if (op.kind == CommitOp::Kind::PlaceNewDirectory && errno == EEXIST &&
          MergeDirectory(from, fromName, to, toName, kDeepestMerge))
        return true;
      return fail(op.kind == CommitOp::Kind::Move ? "move" : "put in place", op.path);
    }
  }
  return true;
}

bool ApplyAll(int root, int stage, const std::vector<CommitOp>& ops, bool keepDirectories,
              std::string& failure) {
  Directories directories(root, stage);
  for (const CommitOp& op : ops) {
    if (!Apply(directories, op, failure)) return false;
    if (!keepDirectories) directories.Forget();
  }
  return true;
}

// Whether name is one the stage numbers its own entries with: the letter, then digits.
bool IsStagedName(const std::string& name, char letter) {
  return name.size() > 1 && name[0] == letter &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsStagedFileName(const std::string& name) {
  return IsStagedName(name, 'f');
}

// Removes directory name of dir and everything in it, never through a link.
void RemoveTree(int dir, const std::string& name, int depth) {
  HostFd tree(openat(dir, name.c_str(), kDirectoryFlags));
  std::vector<std::string> names;
  std::vector<unsigned char> kinds;
  if (!tree.valid() || depth == 0 || !ListNames(tree.get(), names, &kinds)) return;
  for (size_t i = 0; i < names.size(); ++i) {
    if (IsDirectory(tree.get(), names[i], kinds[i]))
      RemoveTree(tree.get(), names[i], depth - 1);
    else
      unlinkat(tree.get(), names[i].c_str(), 0);
  }
  unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

// What a phase's operations changed: the directories they took entries from and put them in.
bool SyncPhase(int root, int stage, const std::vector<CommitOp>& ops, std::string& failure) {
  CommitSync changed(root, stage);
  for (const CommitOp& op : ops) {
    changed.DirectoryOf(op.path.inStage, op.path.path);
    if (!op.target.path.empty()) changed.DirectoryOf(op.target.inStage, op.target.path);
  }
  return changed.Sync(failure, "the drive");
}

// The staged files the plan puts in place and the record (when there is one), with the entries
// that name them.
bool SyncStaged(int root, int stage, const CommitPlan& plan, bool record, std::string& failure) {
  CommitSync staged(root, stage);
  for (const CommitOp& op : plan.second)
    if (op.kind == CommitOp::Kind::PlaceFile && op.path.inStage && op.path.path.size() == 1 &&
        IsStagedFileName(op.path.path.back()))
      staged.File(true, op.path.path);
  for (const HostPath& file : plan.stagedFiles) staged.File(true, file);
  for (const HostPath& dir : plan.stagedDirectories) staged.Directory(true, dir);
  if (record) staged.File(true, {kUnfinishedRecord});
  staged.Directory(true, {});
  staged.Directory(false, {});
  return staged.Sync(failure, "the drive");
}

// Writes the record under a name recovery does not take for one; the sync that follows makes it
// durable with the staged data, and PublishRecord gives it its name.
bool WriteRecord(Stage& stage, const CommitPlan& plan, std::string& failure) {
  const std::string text = EncodeCommitPlan(plan);
  HostFd file = stage.RecordFile(kUnfinishedRecord);
  bool written = file.valid();
  for (size_t done = 0; written && done < text.size();) {
    ssize_t n = pwrite(file.get(), text.data() + done, text.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      written = false;
      break;
    }
    done += size_t(n);
  }
  if (written && close(file.Release()) == 0) return true;
  failure = std::string("cannot write the commit record: ") + std::strerror(errno);
  unlinkat(stage.fd(), kUnfinishedRecord, 0);
  return false;
}

bool PublishRecord(int stage, const char* name, std::string& failure) {
  if (renameat(stage, kUnfinishedRecord, stage, name) == 0 && fsync(stage) == 0) return true;
  failure = std::string("cannot write the commit record: ") + std::strerror(errno);
  unlinkat(stage, kUnfinishedRecord, 0);
  return false;
}

bool ReadRecord(int stage, const char* name, std::string& text) {
  HostFd file = OpenRegularFileIn(stage, name, false);
  if (!file.valid()) return false;
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, size_t(n));
  }
}

// The second phase, once the first is marked done.
bool FinishCommit(int root, int stage, const CommitPlan& plan, std::string& failure) {
  return ApplyAll(root, stage, plan.second, true, failure) &&
         SyncPhase(root, stage, plan.second, failure);
}

bool StartCommit(int root, int stage, const CommitPlan& plan, std::string& failure) {
  if (!ApplyAll(root, stage, plan.first, false, failure) ||
      !SyncPhase(root, stage, plan.first, failure))
    return false;
  if (renameat(stage, kFirstPhaseRecord, stage, kSecondPhaseRecord) == 0 && fsync(stage) == 0)
    return true;
  failure = std::string("cannot mark the commit record: ") + std::strerror(errno);
  return false;
}

enum class OneRename { Done, Failed, Unsynced, NotOne };

// A plan of a single rename from the stage (a new directory, or one file) changes the drive all
// at once by itself and needs no record: its staged data is synced first and the directory it
// lands in after. A rename that finds the new directory's name taken (it would have to merge), and
// any other plan, is NotOne; Failed leaves the drive as it was, Unsynced changed but not synced.
OneRename PutInPlaceAtOnce(int root, Stage& staged, const CommitPlan& plan, std::string& failure) {
  const int stage = staged.fd();
  if (!plan.first.empty() || plan.second.size() != 1) return OneRename::NotOne;
  const CommitOp& op = plan.second[0];
  const bool newDirectory = op.kind == CommitOp::Kind::PlaceNewDirectory;
  if ((!newDirectory && op.kind != CommitOp::Kind::PlaceFile) || !op.path.inStage ||
      op.target.inStage || op.path.path.size() != 1)
    return OneRename::NotOne;
  // Once the rename is done, what a kill leaves in the stage must be nothing to drop: the room
  // kept for a record at most. A file still staged besides (one deleted while it was open) needs
  // the record, which names the stage's own until it goes.
  std::vector<std::string> names;
  if (!ListNames(stage, names)) return OneRename::NotOne;
  for (const std::string& name : names)
    if (name != kReserveFileName && name != op.path.path.back()) return OneRename::NotOne;
  if (!SyncStaged(root, stage, plan, false, failure)) return OneRename::Failed;
  Directories directories(root, stage);
  const int from = directories.ParentOf(op.path);
  const int to = from < 0 ? -1 : directories.ParentOf(op.target);
  const std::string& fromName = op.path.path.back();
  const std::string& toName = op.target.path.back();
  // From here on what the stage holds may be the drive's: no file of it goes, whatever the
  // rename does, until the stage itself does.
  staged.Seal();
  const bool renamed =
      to >= 0 && (newDirectory ? RenameWithoutReplacing(from, fromName, to, toName)
                               : renameat(from, fromName.c_str(), to, toName.c_str()) == 0);
  if (!renamed) {
    if (newDirectory && errno == EEXIST) return OneRename::NotOne;
    failure = "cannot put in place " + Describe(op.target) + ": " + std::strerror(errno);
    return OneRename::Failed;
  }
  CommitSync placed(root, stage);
  placed.DirectoryOf(false, op.target.path);
  return placed.Sync(failure, "the drive") ? OneRename::Done : OneRename::Unsynced;
}

}  // namespace

CommitPlan PlanCommit(const ViewNode& tree, const std::vector<Removal>& removals, Stage& stage) {
  return Planner(stage).Plan(tree, removals);
}

std::string EncodeCommitPlan(const CommitPlan& plan) {
  std::ostringstream out;
  out << kRecordHeader << '\n';
  size_t count = 0;
  for (int phase = 1; phase <= 2; ++phase) {
    for (const CommitOp& op : phase == 1 ? plan.first : plan.second) {
      const KindName& kind = NameOf(op.kind);
      out << phase << ' ' << kind.name << ' ' << EncodePath(op.path);
      if (kind.hasTarget) out << ' ' << EncodePath(op.target);
      out << '\n';
      ++count;
    }
  }
  out << kRecordEnd << ' ' << count << '\n';
  return out.str();
}

bool DecodeCommitPlan(const std::string& text, CommitPlan& plan) {
  plan = CommitPlan{};
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kRecordHeader) return false;
  size_t count = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first, kindName, path, target, rest;
    fields >> first;
    if (first == kRecordEnd) {
      size_t recorded = 0;
      std::string extra;
      // The record is written into the room kept for it: zeros may follow its end.
      const std::string after(std::istreambuf_iterator<char>(in), {});
      return bool(fields >> recorded) && !(fields >> extra) && recorded == count &&
             after.find_first_not_of('\0') == std::string::npos;
    }
    if (first != "1" && first != "2") return false;
    fields >> kindName >> path;
    const KindName* kind = nullptr;
    for (const KindName& k : kKindNames)
      if (kindName == k.name) kind = &k;
    if (!kind) return false;
    CommitOp op{kind->kind, {}, {}};
    if (!DecodePath(path, op.path)) return false;
    if (kind->hasTarget && (!(fields >> target) || !DecodePath(target, op.target))) return false;
    if (fields >> rest) return false;
    (first == "1" ? plan.first : plan.second).push_back(std::move(op));
    ++count;
  }
  return false;
}

bool RemoveStage(int root, int stage) {
  std::vector<std::string> names;
  std::vector<unsigned char> kinds;
  ListNames(stage, names, &kinds);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (IsStagedFileName(name) || name == kUnfinishedRecord || name == kReserveFileName)
      unlinkat(stage, name.c_str(), 0);
    else if (IsStagedName(name, 'd') && IsDirectory(stage, name, kinds[i]))
      RemoveTree(stage, name, kDeepestMerge);
  }
  // The record goes last: until then a start after a kill carries it out again, which finds
  // everything done.
  unlinkat(stage, kFirstPhaseRecord, 0);
  unlinkat(stage, kSecondPhaseRecord, 0);
  return unlinkat(root, kStageName, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

CommitOutcome CarryOut(int root, Stage& stage, const CommitPlan& plan) {
  CommitOutcome outcome;
  const int stageFd = stage.fd();
  if (stageFd < 0) {
    outcome.ok = false;
    outcome.failure = std::string("cannot make the staging directory: ") + std::strerror(errno);
    return outcome;
  }
  auto fail = [&](bool pending) {
    outcome.ok = false;
    outcome.pending = pending;
    return outcome;
  };
  const OneRename one =
      plan.empty() ? OneRename::Done : PutInPlaceAtOnce(root, stage, plan, outcome.failure);
  if (one == OneRename::Failed) return fail(false);
  if (one == OneRename::Unsynced) {
    outcome.unsynced = true;
    return fail(false);
  }
  if (one == OneRename::NotOne) {
    outcome.failure.clear();
    const bool twoPhases = !plan.first.empty();
    // The staged data, the stage's entries and the record are on the disk before the record has
    // the name that says to use them.
    if (!WriteRecord(stage, plan, outcome.failure)) return fail(false);
    if (!SyncStaged(root, stageFd, plan, true, outcome.failure)) {
      unlinkat(stageFd, kUnfinishedRecord, 0);
      return fail(false);
    }
    if (!PublishRecord(stageFd, twoPhases ? kFirstPhaseRecord : kSecondPhaseRecord,
                       outcome.failure))
      return fail(false);
    stage.Seal();
    if (twoPhases && !StartCommit(root, stageFd, plan, outcome.failure)) return fail(true);
    if (!FinishCommit(root, stageFd, plan, outcome.failure)) return fail(true);
  }
  // Nothing here needs to reach the disk: a stage left by a crash now holds nothing to finish.
  if (!RemoveStage(root, stageFd))
    outcome.failure = std::string("left files in ") + kStageName + " that are not its own";
  stage.Removed();
  return outcome;
}

Recovery RecoverStage(int root) {
  struct stat info;
  if (!StatIn(root, kStageName, info)) {
    if (errno == ENOENT) return Recovery::None;
    throw DriveUnavailable(std::string("cannot look at ") + kStageName + ": " +
                           std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode))
    throw DriveUnavailable(std::string("has an entry named ") + kStageName +
                           " that is no staging directory");
  HostFd stage(openat(root, kStageName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!stage.valid())
    throw DriveUnavailable(std::string("cannot open ") + kStageName + ": " + std::strerror(errno));
  auto finish = [&](const char* record) {
    std::string text;
    CommitPlan plan;
    if (!ReadRecord(stage.get(), record, text) || !DecodeCommitPlan(text, plan))
      throw DriveUnavailable(std::string("the record of an interrupted run's changes cannot be "
                                         "read: ") +
                             kStageName + "/" + record);
    std::string failure;
    const bool first = std::string(record) == kFirstPhaseRecord;
    if ((first && !StartCommit(root, stage.get(), plan, failure)) ||
        !FinishCommit(root, stage.get(), plan, failure))
      throw DriveUnavailable("the changes of an interrupted run cannot be finished: " + failure);
  };
  Recovery found = Recovery::Finished;
  if (StatIn(stage.get(), kSecondPhaseRecord, info)) {
    finish(kSecondPhaseRecord);
  } else if (StatIn(stage.get(), kFirstPhaseRecord, info)) {
    finish(kFirstPhaseRecord);
  } else {
    // A stage that holds no more than the room kept for a record staged nothing: a run ended
    // there before its first change, or after a commit of one rename, which needs no record.
    std::vector<std::string> names;
    ListNames(stage.get(), names);
    std::erase(names, std::string(kReserveFileName));
    found = names.empty() ? Recovery::None : Recovery::Dropped;
  }
  if (!RemoveStage(root, stage.get()))
    throw DriveUnavailable(std::string("holds files in ") + kStageName +
                           " that instmenu did not put there");
  fsync(root);
  return found;
}

}  // namespace pc
