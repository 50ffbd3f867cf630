// Watches the DOS calls of the DOS utilities' tests: the int 21h calls made, the critical errors
// raised.
#pragma once

#include <cstdint>
#include <vector>

#include "crt/interrupts.h"
#include "dosutil/system_services.h"
#include "pc/config.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"
#include "pc/machine.h"

namespace dosutil_test {

// Records the int 21h calls the program makes (AH, and DL for drive selection) while it lives,
// passing each on to DOS.
class DosCallTrace {
 public:
  struct Call {
    uint8_t ah;
    uint8_t dl;
  };

  explicit DosCallTrace(pc::Machine& machine) : machine_(machine) {
    original_ = machine.ReadVector(pc::kDosInterrupt);
    machine.WriteVector(pc::kDosInterrupt,
                        machine.RegisterCallback([this](pc::Regs& regs) { Forward(regs); }));
  }
  ~DosCallTrace() { machine_.WriteVector(pc::kDosInterrupt, original_); }

  const std::vector<Call>& calls() const { return calls_; }
  bool Selected(int drive) const {
    for (const Call& c : calls_)
      if (c.ah == pc::kDosSelectDrive && c.dl == drive) return true;
    return false;
  }

 private:
  void Forward(pc::Regs& regs) {
    calls_.push_back(Call{regs.ah(), regs.dl()});
    const pc::FarPtr self = machine_.ReadVector(pc::kDosInterrupt);
    machine_.WriteVector(pc::kDosInterrupt, original_);
    struct Restore {
      pc::Machine& m;
      pc::FarPtr v;
      ~Restore() { m.WriteVector(pc::kDosInterrupt, v); }
    } restore{machine_, self};
    machine_.Int86(pc::kDosInterrupt, regs);
  }

  pc::Machine& machine_;
  pc::FarPtr original_;
  std::vector<Call> calls_;
};

// Counts the calls DOS makes to vector 24h (critical errors), answering "fail" as DOS 3 allows.
class CriticalErrorCounter {
 public:
  static constexpr uint8_t kFailAnswer = 3;

  explicit CriticalErrorCounter(pc::Machine& machine) {
    machine.WriteVector(kCriticalErrorVector, machine.RegisterCallback([this](pc::Regs& regs) {
      ++count_;
      regs.setAl(kFailAnswer);
    }));
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace dosutil_test
