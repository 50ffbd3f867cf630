// The virtual PC: memory, interrupt vectors, ports, BIOS and the DOS kernel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/config.h"
#include "pc/interface/regs.h"
#include "pc/memory.h"

namespace pc {

class Clock;
class DosKernel;
class Keyboard;
class Speaker;
class Video;

using InterruptHandler = std::function<void(Regs&)>;

// A device that answers I/O ports. In returns false when the port is not its own.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool In(uint16_t port, uint8_t& value) = 0;
  virtual bool Out(uint16_t port, uint8_t value) = 0;
};

// The program ended through DOS (function 4Ch). Thrown by the kernel, caught by whoever started
// the program.
struct ProgramExit {
  int status;
};

// The machine needs a key and nothing can ever supply one (a headless run past its script).
struct KeyboardExhausted {};

// Thrown by a critical-error (int 24h) handler under DOS 2, which has no fail answer, to return
// straight to the program after its interrupted DOS call, with the registers the program made the
// call with and the carry flag set. The kernel catches it at the edge of that int 21h call.
struct ReturnToProgram {};

// What the host is told as the program runs. Every member may be left empty.
struct HostHooks {
  // Bytes the program wrote to console handle 1 or 2, with the host's line ends (the CR LF of DOS
  // text mode arrives as LF). Without this hook they go to the host's standard output and error.
  std::function<void(int handle, std::string_view bytes)> consoleWrite;
  // The program polled the keyboard and found it empty. idle: a run of such polls with no other
  // machine activity; waiting: the program cannot go on without a key.
  std::function<void(bool idle, bool waiting)> keyboardEmpty;
};

// Segments of the machine's own code: F000:n is the built-in handler of interrupt n, and each
// far address in the callback segment stands for one registered C++ function.
constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint16_t kCallbackSegment = 0xE000;

class Machine;

// Makes a machine the current one (Machine::Current) for as long as it lives. Bindings nest: the
// one made last and still alive wins, whatever order they end in, and a machine's destruction
// ends every binding of it, so the current machine is never one that is gone.
class CurrentMachineScope {
 public:
  explicit CurrentMachineScope(Machine& machine);
  ~CurrentMachineScope();
  CurrentMachineScope(const CurrentMachineScope&) = delete;
  CurrentMachineScope& operator=(const CurrentMachineScope&) = delete;

 private:
  friend class Machine;
  // Takes out of the chain every binding `drop` picks, wherever it sits.
  template <class Pick>
  static void Unlink(Pick drop);

  // The innermost live binding; each links to the one made before it.
  static inline CurrentMachineScope* innermost_ = nullptr;
  // Its machine's boot generation, kept with it: asked for at nearly every run-time call.
  static inline uint64_t currentGeneration_ = 0;
  static void Bound();

  Machine* machine_;
  CurrentMachineScope* outer_;
};

class Machine {
 public:
  explicit Machine(const MachineConfig& config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the program runs on: the one the innermost live CurrentMachineScope binds. A
  // machine binds itself as it boots, so without other scopes it is the one booted last and still
  // alive.
  static Machine* Current() {
    return CurrentMachineScope::innermost_ ? CurrentMachineScope::innermost_->machine_ : nullptr;
  }
  // Distinct for every machine ever booted in this process.
  uint64_t bootGeneration() const { return generation_; }
  // The current machine's, 0 when there is none; it follows the bindings as they come and go.
  static constexpr const uint64_t& CurrentBootGeneration() {
    return CurrentMachineScope::currentGeneration_;
  }

  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  DosKernel& dos() { return *dos_; }
  Keyboard& keyboard() { return *keyboard_; }
  Clock& clock() { return *clock_; }
  Speaker& speaker() { return *speaker_; }
  Video& video() { return *video_; }
  HostHooks& hooks() { return hooks_; }

  // Calls whatever interrupt vector n points at.
  void Int86(uint8_t n, Regs& regs);
  FarPtr ReadVector(uint8_t n) const;
  void WriteVector(uint8_t n, FarPtr handler);
  // The built-in handler of interrupt n (reached through F000:n).
  void SetBuiltinHandler(uint8_t n, InterruptHandler handler);
  // A far address that, placed in a vector, calls handler.
  FarPtr RegisterCallback(InterruptHandler handler);

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  void AttachPorts(PortDevice* device) { ports_.push_back(device); }

  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts() { interruptsEnabled_ = true; }
  bool interruptsEnabled() const { return interruptsEnabled_; }

  // Rises with every memory write, port access and interrupt other than a keyboard poll.
  uint64_t activity() const { return activity_ + memory_.writeCount(); }
  void NoteActivity() { ++activity_; }
  // Rises with every interrupt and port access of the program but the calls that set or get
  // DOS's transfer area: between two values one apart the program has not met the world outside.
  uint64_t calls() const { return calls_; }

  // The BIOS equipment word (int 11h).
  uint16_t equipmentWord() const;

 private:
  void InstallBios();

  MachineConfig config_;
  uint64_t generation_;
  Memory memory_;
  HostHooks hooks_;
  std::vector<InterruptHandler> builtin_;
  std::vector<InterruptHandler> callbacks_;
  std::vector<PortDevice*> ports_;
  bool interruptsEnabled_ = true;
  uint64_t activity_ = 0;
  uint64_t calls_ = 0;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<DosKernel> dos_;
  // The binding every machine makes as it boots; a boot that fails ends it as the members unwind.
  CurrentMachineScope booted_{*this};
};

}  // namespace pc
