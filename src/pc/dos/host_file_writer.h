// Small files of the stage written on the host by a thread of their own, while the run goes on.
//
// A copy makes one small file after another, and each costs the host a create, a write, a date
// set and a close: more than the copy itself costs the machine. A file whose content is final for
// now (given its date and time, mostly the end of its copy) is made on the host at once, and
// handed over here to be written, dated, started on its way to the disk and closed while the
// machine goes on to the next one.
// (The create stays with the machine: creates in one directory take turns on the host anyway.)
// The thread touches nothing but the jobs it was given; the file's owner takes its job back
// before it changes the file or needs its host file, and the stage waits for every job before
// anything of it meets the host's room, and before a commit.
#pragma once

#include <time.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/dos/host_paths.h"

namespace pc {

class HostFileWriter {
 public:
  // One file to write: file, new and empty, name in the directory dir (kept open for the job), to
  // hold size bytes of data, which stay as they are until the job is finished, and be last
  // changed at modified.
  struct Job {
    HostFd file;
    std::shared_ptr<const HostFd> dir;
    std::string name;
    const uint8_t* data = nullptr;
    size_t size = 0;
    timespec modified{};
  };
  class Ticket;

  HostFileWriter();
  ~HostFileWriter();
  HostFileWriter(const HostFileWriter&) = delete;
  HostFileWriter& operator=(const HostFileWriter&) = delete;

  // Whether files are made by the thread at all: not on a host with one processor, where it
  // would only take turns with the machine.
  static bool Worthwhile();

  // Hands job over, with the next few. When the thread is far behind, waits until it has caught
  // up half the way: what it was given is kept in memory until it is made.
  std::shared_ptr<Ticket> Submit(Job job);
  // Whether the job of ticket is made (or failed) by now.
  static bool Done(const Ticket& ticket);
  // The job's outcome, once it is done: 0, or the errno of the host call that failed (the file
  // is then gone again). A job the thread has not begun is done now, by the caller.
  int Finish(Ticket& ticket);
  // Waits until every job handed over is done.
  void FinishAll();

  // Does job now: 0 or errno.
  static int Write(Job& job);

 private:
  // The jobs submitted since the last batch go to the thread.
  void HandOver();
  void Run();

  std::vector<std::shared_ptr<Ticket>> batch_;
  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<Ticket>> queue_;
  size_t running_ = 0;
  // Whether the thread sleeps for want of work, and how many wait for it: each is woken only
  // when that is so, as a wake-up costs the host more than a job's handing over.
  bool idle_ = false;
  std::atomic<size_t> waiting_{0};
  bool stopping_ = false;
  std::thread thread_;
};

class HostFileWriter::Ticket {
 public:
  explicit Ticket(Job job) : job_(std::move(job)) {}

 private:
  friend class HostFileWriter;
  // Taken: taken back before the thread began it, and made by the one who took it.
  enum class State { Queued, Taken, Running, Done };
  Job job_;
  std::atomic<State> state_{State::Queued};
  int error_ = 0;
};

}  // namespace pc
