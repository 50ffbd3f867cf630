#include "pc/dos/host_file_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pc {

namespace {

// Every job not yet done holds its file open: together they hold no more than an eighth of the
// descriptors the process may have, and at most this many.
constexpr rlim_t kMostOpen = 144;

struct Limits {
  // Jobs go to the thread a batch at a time: waking it costs the host more than a job's work.
  size_t batch;
  // How far the thread may fall behind: this many jobs handed over and not yet done.
  size_t queued;
};

const Limits& JobLimits() {
  static const Limits limits = [] {
    rlimit files{};
    const rlim_t open = getrlimit(RLIMIT_NOFILE, &files) == 0
                            ? std::clamp<rlim_t>(files.rlim_cur / 8, 2, kMostOpen)
                            : 2;
    const size_t batch = std::clamp<size_t>(size_t(open) / 8, 1, 16);
    return Limits{batch, size_t(open) - batch};
  }();
  return limits;
}

}  // namespace

HostFileWriter::HostFileWriter() {
  // Signals are the machine's business: the thread takes none, so that a signal sent to the
  // process reaches the thread that handles it, and no host call of the thread is cut short.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

HostFileWriter::~HostFileWriter() {
  HandOver();
  {
    std::lock_guard<std::mutex> held(lock_);
    stopping_ = true;
  }
  work_.notify_one();
  thread_.join();
}

bool HostFileWriter::Worthwhile() {
  // Asked once: the library reads it from the host's files every time.
  static const bool worthwhile = std::thread::hardware_concurrency() > 1;
  return worthwhile;
}

std::shared_ptr<HostFileWriter::Ticket> HostFileWriter::Submit(Job job) {
  auto ticket = std::make_shared<Ticket>(std::move(job));
  batch_.push_back(ticket);
  if (batch_.size() >= JobLimits().batch) HandOver();
  return ticket;
}

void HostFileWriter::HandOver() {
  if (batch_.empty()) return;
  std::unique_lock<std::mutex> held(lock_);
  if (queue_.size() + running_ + batch_.size() > JobLimits().queued) {
    ++waiting_;
    done_.wait(held, [&] { return queue_.size() + running_ <= JobLimits().queued / 2; });
    --waiting_;
  }
  for (std::shared_ptr<Ticket>& ticket : batch_) queue_.push_back(std::move(ticket));
  batch_.clear();
  const bool wake = idle_;
  held.unlock();
  if (wake) work_.notify_one();
}

bool HostFileWriter::Done(const Ticket& ticket) {
  return ticket.state_.load() == Ticket::State::Done;
}

int HostFileWriter::Finish(Ticket& ticket) {
  Ticket::State queued = Ticket::State::Queued;
  // Not begun: the caller makes it, and the thread passes it by.
  if (ticket.state_.compare_exchange_strong(queued, Ticket::State::Taken)) {
    ticket.error_ = Write(ticket.job_);
    ticket.state_ = Ticket::State::Done;
    return ticket.error_;
  }
  if (!Done(ticket)) {
    std::unique_lock<std::mutex> held(lock_);
    ++waiting_;
    done_.wait(held, [&] { return Done(ticket); });
    --waiting_;
  }
  return ticket.error_;
}

void HostFileWriter::FinishAll() {
  HandOver();
  std::unique_lock<std::mutex> held(lock_);
  if (queue_.empty() && running_ == 0) return;
  ++waiting_;
  done_.wait(held, [&] { return queue_.empty() && running_ == 0; });
  --waiting_;
}

int HostFileWriter::Write(Job& job) {
  HostFd file = std::move(job.file);
  const int error = [&] {
    for (size_t done = 0; done < job.size;) {
      const ssize_t n = pwrite(file.get(), job.data + done, job.size - done, off_t(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      done += size_t(n);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, job.modified};
    if (futimens(file.get(), times) != 0) return errno;
    // The commit syncs it: on its way to the disk now, it has less to wait for then.
    sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
  }();
  if (error != 0) unlinkat(job.dir->get(), job.name.c_str(), 0);
  // Done with: the directory is not kept open by a job that is over.
  job.dir.reset();
  return error;
}

void HostFileWriter::Run() {
  std::deque<std::shared_ptr<Ticket>> taken;
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) return;
      idle_ = true;
      work_.wait(held, [&] { return stopping_ || !queue_.empty(); });
      idle_ = false;
      continue;
    }
    taken.swap(queue_);
    running_ = taken.size();
    held.unlock();
    for (std::shared_ptr<Ticket>& ticket : taken) {
      Ticket::State queued = Ticket::State::Queued;
      if (ticket->state_.compare_exchange_strong(queued, Ticket::State::Running)) {
        ticket->error_ = Write(ticket->job_);
        ticket->state_ = Ticket::State::Done;
      }
      // One the caller waits for is told at once.
      if (waiting_.load() > 0) {
        std::lock_guard<std::mutex> woken(lock_);
        done_.notify_all();
      }
    }
    taken.clear();
    held.lock();
    running_ = 0;
    if (waiting_.load() > 0) done_.notify_all();
  }
}

}  // namespace pc
