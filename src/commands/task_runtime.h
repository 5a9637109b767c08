#pragma once

// Where asynchronous commands run: a few worker threads that resume suspended tasks, and a pool
// of threads for blocking work (network, long disk work) that grows on demand up to a limit. A
// task that waits for the core or for a blocking job holds no worker meanwhile.

#include <condition_variable>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

inline constexpr std::size_t kTaskWorkers = 2;
inline constexpr std::size_t kMaxBlockingThreads = 64;

class TaskRuntime {
 public:
  // Throws the system's error when the worker threads cannot be started.
  explicit TaskRuntime(std::size_t workers = kTaskWorkers, std::size_t max_blocking_threads = kMaxBlockingThreads);
  // Waits until every task started here has ended, then stops the threads.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // The runtime whose worker runs the calling thread's task; null on any other thread.
  static TaskRuntime* current();

  // A task begins (counted until task_ended) and is queued to run on a worker.
  void start_task(std::coroutine_handle<> task);
  void task_ended();
  // Queues a suspended task to go on, on a worker. Any thread may call it.
  void resume_later(std::coroutine_handle<> task);
  // Runs the job on a blocking thread, starting one when every existing one is busy. When no
  // thread can be had at all the system's error is thrown to the caller.
  void run_blocking(std::move_only_function<void()> job);

  // Ids for the runtime's descriptions of failed tasks, starting at 1.
  std::uint64_t next_task_id();

 private:
  void work();
  void work_blocking();

  const std::size_t max_blocking_threads_;
  std::mutex mutex_;
  std::condition_variable ready_changed_;
  std::condition_variable jobs_changed_;
  std::condition_variable tasks_changed_;
  std::deque<std::coroutine_handle<>> ready_;
  std::deque<std::move_only_function<void()>> jobs_;
  std::size_t idle_blocking_threads_ = 0;
  std::size_t live_tasks_ = 0;
  std::uint64_t last_task_id_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::vector<std::thread> blocking_threads_;
};

// The runtime's description of a task whose code threw: "task <id> panicked with message
// <message>", or "task <id> panicked" when the exception carries no message.
Error panic_error(std::uint64_t task_id, std::exception_ptr exception);

}  // namespace zenvar
