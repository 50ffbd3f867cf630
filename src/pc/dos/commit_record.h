// The commit of a run's changes to a held directory, and its recovery after an interruption.
//
// A commit is planned from the view as host operations in two phases. The first takes away what
// goes (files deleted, entries renamed moved into the stage, directories removed); the second puts
// everything in its new place (a directory the run made renamed into place with all that was made
// in it, staged files and moved entries renamed into place, replacing a file of the same name in
// one step). Before any of it, the staged data is
// synced and the plan is written to the stage as the commit record and synced. Every operation
// can be carried out again after it was done without harm, in its phase: a first-phase operation
// never meets what the second phase put in place, since the record is renamed to mark the first
// phase done (synced) before the second begins. So after a kill at any moment the next start
// finds the drive as before the run (no record: the staged changes are dropped) or carries the
// record out to its end.
#pragma once

#include <string>
#include <vector>

#include "pc/dos/host_paths.h"
#include "pc/dos/staged_file.h"
#include "pc/dos/staged_view.h"

namespace pc {

// A path below the held directory, or below its stage.
struct CommitPath {
  bool inStage = false;
  HostPath path;
};

struct CommitOp {
  enum class Kind {
    Unlink,
    Move,
    RemoveDirectory,
    MakeDirectory,
    PlaceFile,
    PlaceDirectory,
    // A directory the run made, staged with what was made in it: put in place by one rename, or
    // merged into a directory of its name that someone else made meanwhile.
    PlaceNewDirectory
  };
  Kind kind;
  CommitPath path;    // what the operation acts on, or moves
  CommitPath target;  // where Move and Place put it
};

struct CommitPlan {
  std::vector<CommitOp> first;
  std::vector<CommitOp> second;
  // What the stage holds that the second phase puts in place and that is not named in it (files
  // and directories inside the staged directories), to be synced before the record is written.
  std::vector<HostPath> stagedFiles;
  std::vector<HostPath> stagedDirectories;
  bool empty() const { return first.empty() && second.empty(); }
};

// The operations that turn the host into what the view shows.
CommitPlan PlanCommit(const ViewNode& tree, const std::vector<Removal>& removals, Stage& stage);

std::string EncodeCommitPlan(const CommitPlan& plan);
// False when text is no whole record.
bool DecodeCommitPlan(const std::string& text, CommitPlan& plan);

struct CommitOutcome {
  bool ok = true;
  // The record is on the disk: the next start finishes the commit.
  bool pending = false;
  // The changes are in place on the drive, but could not be synced.
  bool unsynced = false;
  std::string failure;
};

// Syncs, records and carries out plan on the held directory root, then removes the stage.
CommitOutcome CarryOut(int root, Stage& stage, const CommitPlan& plan);
// Removes the stage and what it holds, after a commit or when a run's changes are dropped.
// False when something in it is not the stage's own kind of file and it is kept.
bool RemoveStage(int root, int stage);

// What start-up found of an interrupted run: nothing; a commit record, carried out to its end;
// or staged changes without one, dropped.
enum class Recovery { None, Finished, Dropped };
// Throws DriveUnavailable when what the last run left cannot be recovered.
Recovery RecoverStage(int root);

}  // namespace pc
