#include "lib/runtime.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

namespace mv::lib {

namespace {
void run_guarded(std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::cerr << "[runtime] task failed: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "[runtime] task failed with an unknown exception" << std::endl;
  }
}

// How long queued tasks may wait with every worker busy and none of them taking a task before
// the watcher starts more workers.
constexpr auto kStallTick = std::chrono::microseconds(1000);
}  // namespace

struct Runtime::Pool {
  std::mutex mu;
  std::condition_variable work_cv;
  std::condition_variable done_cv;
  std::condition_variable watch_cv;
  std::deque<std::function<void()>> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;      // workers waiting for a task
  std::size_t starting = 0;  // workers started that have not yet looked at the queue
  std::size_t core = 2;      // workers started at once; past these the watcher decides
  std::uint64_t taken = 0;   // tasks taken off the queue so far
  bool watching = false;     // the watcher thread runs
  bool stopping = false;
  std::chrono::milliseconds idle_expiry{10000};
};

namespace {
// The pool this thread works for, so that a runtime released on one of its own workers does
// not wait for itself.
thread_local const Runtime::Pool* current_pool = nullptr;

void worker_loop(std::shared_ptr<Runtime::Pool> pool) {
  current_pool = pool.get();
  std::unique_lock lock(pool->mu);
  --pool->starting;
  for (;;) {
    if (!pool->queue.empty()) {
      std::function<void()> task = std::move(pool->queue.front());
      pool->queue.pop_front();
      ++pool->taken;
      lock.unlock();
      run_guarded(task);
      task = nullptr;  // release what the task holds before taking the lock again
      lock.lock();
      continue;
    }
    if (pool->stopping) break;
    ++pool->idle;
    bool woken = pool->work_cv.wait_for(lock, pool->idle_expiry, [&] { return !pool->queue.empty() || pool->stopping; });
    --pool->idle;
    if (!woken) break;  // idle too long and nothing to do
  }
  --pool->threads;
  pool->done_cv.notify_all();
}

// Starts one worker; false when the system refuses a thread. Called with the pool's lock held.
bool start_worker(const std::shared_ptr<Runtime::Pool>& pool) {
  try {
    std::thread(worker_loop, pool).detach();
    ++pool->threads;
    ++pool->starting;
    return true;
  } catch (const std::system_error& e) {
    std::cerr << "[runtime] cannot start a worker thread: " << e.what() << std::endl;
    return false;
  }
}

// Tasks beyond the first `core` workers wait while the busy workers keep taking tasks (a burst
// of short calls then runs on a bounded set of threads). When a whole tick passes with tasks
// waiting and no worker taking one, every worker is held by a long call: the watcher starts
// more, so a slow call never holds up a quick one by more than a tick or so.
void watcher_loop(std::shared_ptr<Runtime::Pool> pool) {
  std::unique_lock lock(pool->mu);
  auto waiting = [&] { return pool->queue.size() > pool->idle + pool->starting; };
  while (!pool->stopping) {
    if (!waiting()) {
      if (!pool->watch_cv.wait_for(lock, pool->idle_expiry, [&] { return pool->stopping || waiting(); })) break;
      continue;
    }
    std::uint64_t taken = pool->taken;
    pool->watch_cv.wait_for(lock, kStallTick, [&] { return pool->stopping; });
    if (pool->stopping) break;
    if (pool->taken != taken || !waiting()) continue;
    // At most `core` more per tick: enough for a crowd of long calls within a few ticks,
    // without a thread per queued task when a burst meets a stall.
    std::size_t more = std::min(pool->queue.size() - pool->idle - pool->starting, pool->core);
    for (std::size_t i = 0; i < more; ++i) {
      if (!start_worker(pool)) break;
    }
  }
  pool->watching = false;
  pool->done_cv.notify_all();
}
}  // namespace

Runtime::Runtime(std::chrono::milliseconds idle_expiry) : pool_(std::make_shared<Pool>()) {
  pool_->idle_expiry = idle_expiry;
  pool_->core = std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

Runtime::~Runtime() {
  std::unique_lock lock(pool_->mu);
  pool_->stopping = true;
  pool_->work_cv.notify_all();
  pool_->watch_cv.notify_all();
  if (current_pool == pool_.get()) return;  // released by one of its own tasks: the others finish alone
  pool_->done_cv.wait(lock, [&] { return pool_->threads == 0 && !pool_->watching; });
}

void Runtime::spawn(std::function<void()> task) {
  std::unique_lock lock(pool_->mu);
  pool_->queue.push_back(std::move(task));
  // Every queued task has a waiting or starting worker of its own: wake one.
  if (pool_->idle + pool_->starting >= pool_->queue.size()) {
    pool_->work_cv.notify_one();
    return;
  }
  if (pool_->threads < pool_->core) {
    if (start_worker(pool_)) return;
    if (pool_->threads > 0) return;  // a busy worker takes it when it is free
    // No worker at all: run it here rather than never.
    std::function<void()> mine = std::move(pool_->queue.back());
    pool_->queue.pop_back();
    lock.unlock();
    run_guarded(mine);
    return;
  }
  // Every worker is busy: the watcher adds workers if they stop taking tasks.
  if (pool_->watching) {
    pool_->watch_cv.notify_one();
    return;
  }
  try {
    std::thread(watcher_loop, pool_).detach();
    pool_->watching = true;
  } catch (const std::system_error& e) {
    std::cerr << "[runtime] cannot start the watcher thread: " << e.what() << std::endl;
    start_worker(pool_);  // no watcher: fall back to a thread for this task
  }
}

std::size_t Runtime::threads() const {
  std::lock_guard lock(pool_->mu);
  return pool_->threads;
}

}  // namespace mv::lib
