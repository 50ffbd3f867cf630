#include "crt/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt/error_numbers.h"
#include "crt/handles.h"
#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "crt/program_data.h"
#include "crt/streams.h"
#include "pc/dos/kernel.h"
#include "pc/interface/dos_functions.h"
#include "support/test_machine.h"

namespace crt {
namespace {

using testsupport::TestMachine;

int ExitStatusOf(int status) {
  try {
    Exit(status);
  } catch (const pc::ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

TEST(Exit, EndsThroughDosWithTheStatusAfterFlushingAndClosing) {
  TestMachine m;
  m.Boot();
  File* f = FOpen("C:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  FPuts("buffered\n", f);
  const int h = Open("C:\\RAW.TXT", kO_WRONLY | kO_CREAT);
  ASSERT_GE(h, 0);
  EXPECT_EQ(m.disk.Read("OUT.TXT"), "");

  EXPECT_EQ(ExitStatusOf(3), 3);
  EXPECT_EQ(m.disk.Read("OUT.TXT"), "buffered\r\n");
  EXPECT_EQ(Close(h), -1);  // already closed
  EXPECT_EQ(Errno(), kEBADF);
  EXPECT_EQ(ExitStatusOf(0), 0);
}

TEST(Environment, StringsProgramPathAndArguments) {
  TestMachine m;
  m.config.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;A:\\", "VSCREEN=slow"};
  m.config.commandTail = " /test  \tERRS.LOG";
  m.Boot();
  EXPECT_EQ(Environment(), (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;A:\\",
                                                     "VSCREEN=slow"}));
  EXPECT_EQ(ProgramPath(), "A:\\INSTMENU.EXE");
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"A:\\INSTMENU.EXE", "/test", "ERRS.LOG"}));
  EXPECT_EQ(DosVersionNumber(), 500);
}

TEST(Environment, DosTwoPassesNoProgramPath) {
  TestMachine m;
  m.config.dosVersion = 211;
  m.Boot();
  EXPECT_EQ(DosVersionNumber(), 211);
  EXPECT_EQ(ProgramPath(), "");
  EXPECT_EQ(Arguments(), std::vector<std::string>{""});
  EXPECT_FALSE(Environment().empty());
}

struct Counter {
  int value = 0;
};

TEST(ModuleState, EveryBootedMachineStartsFresh) {
  auto first = std::make_unique<TestMachine>();
  first->Boot();
  ModuleState<Counter>().value = 7;
  SetErrno(kEACCES);
  EXPECT_EQ(ModuleState<Counter>().value, 7);

  TestMachine second;
  second.Boot();
  EXPECT_EQ(ModuleState<Counter>().value, 0);
  EXPECT_EQ(Errno(), 0);
  ModuleState<Counter>().value = 2;
  EXPECT_EQ(ModuleState<Counter>().value, 2);
}

TEST(ProgramData, LivesInTheProgramsOwnBlockSoDosMemoryCannotTakeIt) {
  TestMachine m;
  m.Boot();
  const uint16_t psp = m.machine->dos().pspSegment();
  const pc::FarPtr reserved = ReserveProgramData(43);
  const pc::FarPtr more = ReserveProgramData(44);
  EXPECT_GT(reserved.seg, psp);
  EXPECT_EQ(more.Linear(), reserved.Linear() + 43);

  // Take every paragraph DOS has left; file I/O still works.
  pc::Regs r;
  r.setAh(pc::kDosAllocate);
  r.bx = 0xFFFF;
  IntDos(r);
  ASSERT_TRUE(r.carry());
  const uint16_t largest = r.bx;
  r = pc::Regs{};
  r.setAh(pc::kDosAllocate);
  r.bx = largest;
  IntDos(r);
  ASSERT_FALSE(r.carry());
  EXPECT_GT(r.ax, reserved.seg);  // the area is below everything DOS hands out

  File* f = FOpen("C:\\LOW.TXT", "w");
  ASSERT_NE(f, nullptr);
  FPuts("still fine\n", f);
  EXPECT_EQ(FClose(f), 0);
  EXPECT_EQ(m.disk.Read("LOW.TXT"), "still fine\r\n");
}

TEST(Interrupts, HandlersRunFromVectorsAndDosTwoHandlersReturnToTheProgram) {
  TestMachine m;
  m.Boot();
  int calls = 0;
  const pc::FarPtr handler = MakeInterruptHandler([&](pc::Regs& regs) {
    ++calls;
    regs.ax = 0x1234;
  });
  m.machine->WriteVector(0x60, handler);
  pc::Regs r;
  Int86(0x60, r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.ax, 0x1234);

  EXPECT_THROW(ReturnToProgram(), pc::ReturnToProgram);
  DisableInterrupts();
  EXPECT_FALSE(m.machine->interruptsEnabled());
  EnableInterrupts();
  EXPECT_TRUE(m.machine->interruptsEnabled());
}

}  // namespace
}  // namespace crt
