#include "host/program_runner.h"

#include "host/exit_status.h"
#include "host/screen_dump.h"
#include "host/script_player.h"
#include "host/terminal_restore.h"
#include "pc/dos/file_system.h"
#include "pc/dos/host_root.h"
#include "pc/dos/kernel.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {

namespace {

// A shell's exit status for a process a signal ended is this plus the signal's number.
constexpr int kSignalStatusBase = 128;

class MachineActions : public ScriptActions {
 public:
  MachineActions(pc::Machine& machine, Frontend& frontend)
      : machine_(machine), frontend_(frontend) {}

  void PressKey(uint16_t word) override { machine_.keyboard().Push(word); }

  void ChangeDisk(char drive, int medium) override {
    if (machine_.dos().InsertMedium(drive, medium)) return;
    const std::string what =
        medium < 0 ? "empty" : "put medium " + std::to_string(medium + 1) + " in";
    frontend_.HostMessage("cannot " + what + " drive " + std::string(1, drive) + ":");
  }

  void SaveScreen(const std::filesystem::path& file) override {
    const std::string failure = WriteScreenFile(machine_, file);
    if (failure.empty()) return;
    frontend_.HostMessage(failure);
    screenLost_ = true;
  }

  // Whether a screen file, the script's or the last screen, could not be written.
  bool screenLost() const { return screenLost_; }

 private:
  pc::Machine& machine_;
  Frontend& frontend_;
  bool screenLost_ = false;
};

}  // namespace

int RunProgram(const HostOptions& options, const ProgramEntry& entry, Frontend& frontend) {
  pc::Machine machine(options.machine);
  MachineActions actions(machine, frontend);
  ScriptPlayer player(options.script, actions);

  machine.hooks().consoleWrite = [&](int handle, std::string_view bytes) {
    frontend.ConsoleWrite(handle, bytes);
  };
  machine.hooks().keyboardEmpty = [&](bool idle, bool waiting) {
    frontend.Poll(machine);
    if (!player.finished() && !frontend.InputHeld())
      player.OnEmptyPoll(idle);
    else
      frontend.NeedKeys(machine, idle, waiting);
  };

  auto finish = [&] {
    frontend.End(machine);
    if (options.screenFile) actions.SaveScreen(*options.screenFile);
  };
  int status = 0;
  // Only a program that ends by itself, normally or by its own fatal error, changes the drives.
  bool ended = false;
  try {
    frontend.Begin(machine);
    status = entry();
    ended = true;
  } catch (const pc::ProgramExit& exit) {
    status = exit.status;
    ended = true;
  } catch (const pc::KeyboardExhausted&) {
    status = kExitKeysExhausted;
  } catch (const RunStopped& stop) {
    status = kSignalStatusBase + stop.signal;
  } catch (...) {
    machine.dos().files().DropChanges();
    finish();
    throw;
  }
  finish();
  // A signal that came as the program was ending stops the run all the same: its exit status
  // always means nothing was saved.
  if (ended && terminal_restore::PendingSignal()) {
    ended = false;
    status = kSignalStatusBase + terminal_restore::PendingSignal();
  }
  if (!ended) {
    machine.dos().files().DropChanges();
    return status;
  }
  for (const pc::DriveCommit& commit : machine.dos().files().CommitChanges()) {
    const std::string drive =
        std::string("drive ") + commit.letter + ": (" + commit.directory + "): ";
    if (!commit.result.ok) {
      frontend.HostMessage(
          drive + "the run's changes could not be saved: " + commit.result.failure +
          (commit.result.pending    ? "; the next start finishes saving them"
           : commit.result.unsynced ? "; they are in place but may not be on the disk yet"
                                    : "; the drive is as it was before the run"));
      status = kExitNotSaved;
    } else if (!commit.result.failure.empty()) {
      frontend.HostMessage(drive + commit.result.failure);
    }
  }
  // Whoever asked for a screen file relies on it, so a lost one fails the run; the drives are
  // saved all the same, and a status that already tells of worse stays.
  if (status == 0 && actions.screenLost()) status = kExitScreenLost;
  return status;
}

}  // namespace host
