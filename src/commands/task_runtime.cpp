/*
 * Two groups of threads share one mutex: workers resume coroutines from ready_, and blocking
 * threads run jobs from jobs_. A task is counted from start_task to task_ended, however often it
 * is suspended and queued again between them. The destructor relies on that count to keep both
 * groups running until no task needs them.
 */
#include "commands/task_runtime.h"

#include <fmt/format.h>

namespace zenvar {
namespace {

thread_local TaskRuntime* running_runtime = nullptr;

}  // namespace

TaskRuntime::TaskRuntime(std::size_t workers, std::size_t max_blocking_threads)
    : max_blocking_threads_(max_blocking_threads) {
  workers_.reserve(workers);
  // When a constructor throws, the destructor does not run, and destroying a joinable std::thread
  // ends the program. The workers already started are therefore stopped and joined before the
  // error goes on.
  try {
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      ready_changed_.notify_all();
    }
    for (std::thread& worker : workers_) worker.join();
    throw;
  }
}

TaskRuntime::~TaskRuntime() {
  {
    std::unique_lock lock(mutex_);
    // The wait comes before stopping_ is set because a suspended task may still need a blocking
    // thread for its job and a worker to go on.
    tasks_changed_.wait(lock, [&] { return live_tasks_ == 0; });
    stopping_ = true;
    ready_changed_.notify_all();
    jobs_changed_.notify_all();
  }
  for (std::thread& worker : workers_) worker.join();
  for (std::thread& thread : blocking_threads_) thread.join();
}

TaskRuntime* TaskRuntime::current() { return running_runtime; }

void TaskRuntime::start_task(std::coroutine_handle<> task) {
  std::lock_guard lock(mutex_);
  ++live_tasks_;
  ready_.push_back(task);
  ready_changed_.notify_one();
}

// Notified under the lock: the moment the count reaches zero the runtime may be destroyed.
void TaskRuntime::task_ended() {
  std::lock_guard lock(mutex_);
  --live_tasks_;
  tasks_changed_.notify_all();
}

void TaskRuntime::resume_later(std::coroutine_handle<> task) {
  std::lock_guard lock(mutex_);
  ready_.push_back(task);
  ready_changed_.notify_one();
}

void TaskRuntime::run_blocking(std::move_only_function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  // The queue already includes the new job. A notified thread counts as idle until it wakes, so
  // the count is compared with the queue's length: with one idle thread and two queued jobs, 2 > 1
  // starts another.
  if (jobs_.size() > idle_blocking_threads_ && blocking_threads_.size() < max_blocking_threads_) {
    try {
      blocking_threads_.emplace_back([this] { work_blocking(); });
    } catch (const std::system_error&) {
      // The threads there are will take the job in turn; with none the job cannot run at all.
      if (blocking_threads_.empty()) {
        jobs_.pop_back();
        throw;
      }
    }
  }
  jobs_changed_.notify_one();
}

std::uint64_t TaskRuntime::next_task_id() {
  std::lock_guard lock(mutex_);
  return ++last_task_id_;
}

void TaskRuntime::work() {
  running_runtime = this;
  for (;;) {
    std::coroutine_handle<> task;
    {
      std::unique_lock lock(mutex_);
      ready_changed_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
      // Empty here means stopping, so queued tasks still run first.
      if (ready_.empty()) return;
      task = ready_.front();
      ready_.pop_front();
    }
    // Resumed without the lock, since the task may call start_task or resume_later, which take the
    // same mutex.
    task.resume();
  }
}

void TaskRuntime::work_blocking() {
  for (;;) {
    std::move_only_function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_blocking_threads_;
      jobs_changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      --idle_blocking_threads_;
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

Error panic_error(std::uint64_t task_id, std::exception_ptr exception) {
  try {
    std::rethrow_exception(std::move(exception));
  } catch (const std::exception& thrown) {
    return Error(fmt::format("task {} panicked with message {}", task_id, thrown.what()));
  } catch (...) {
    return Error(fmt::format("task {} panicked", task_id));
  }
}

}  // namespace zenvar
