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
#include <vector>

#include "lib/memory_return.h"

namespace mv::lib {

namespace {
void run_guarded(Runtime::Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::cerr << "[runtime] task failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "[runtime] task failed with an unknown exception" << '\n';
  }
}

// How long queued tasks may wait with every worker busy and none of them taking a task before
// the watcher starts more workers.
constexpr auto kStallTick = std::chrono::microseconds(1000);
}  // namespace

struct Runtime::Pool : std::enable_shared_from_this<Runtime::Pool> {
  std::mutex mu;
  std::condition_variable work_cv;
  std::condition_variable done_cv;
  std::condition_variable watch_cv;
  std::condition_variable core_cv;  // tasks back from a wait, waiting for a core
  std::deque<Runtime::Task> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;          // workers waiting for a task
  std::size_t waiting = 0;       // workers inside a Wait
  std::size_t core_waiters = 0;  // tasks back from a wait that wait for a core
  std::size_t starting = 0;      // workers started that have not yet looked at the queue
  std::size_t core = 2;          // workers started at once; past these the watcher decides
  std::size_t max_threads = 2;   // never more workers than this
  std::uint64_t taken = 0;       // tasks taken off the queue so far
  // When each busy worker took its task (a worker's own slot, listed while it lives).
  std::vector<const std::chrono::steady_clock::time_point*> busy_since;
  bool watching = false;  // the watcher thread runs
  bool stopping = false;
  std::chrono::milliseconds idle_expiry{10000};

  // Workers that take tasks: all but those inside a Wait.
  std::size_t working() const { return threads - waiting; }
  // Workers running a task on a processor: not idle, not starting, not inside a Wait.
  std::size_t running() const { return threads - idle - starting - waiting; }
  bool unserved() const { return queue.size() > idle + starting; }
};

namespace {
// The pool this thread works for, so that a runtime released on one of its own workers does
// not wait for itself.
thread_local Runtime::Pool* current_pool = nullptr;
// When the task of this worker began (time_point::max() while it has none or waits).
thread_local std::chrono::steady_clock::time_point* current_since = nullptr;
// The innermost batch open on this thread.
thread_local Runtime::Batch* current_batch = nullptr;

void worker_loop(std::shared_ptr<Runtime::Pool> pool) {
  current_pool = pool.get();
  using Clock = std::chrono::steady_clock;
  Clock::time_point since = Clock::time_point::max();  // not busy
  current_since = &since;
  std::unique_lock lock(pool->mu);
  --pool->starting;
  pool->busy_since.push_back(&since);
  for (;;) {
    if (!pool->queue.empty()) {
      Runtime::Task task = std::move(pool->queue.front());
      pool->queue.pop_front();
      ++pool->taken;
      since = Clock::now();
      lock.unlock();
      run_guarded(task);
      task = nullptr;  // release what the task holds before taking the lock again
      lock.lock();
      since = Clock::time_point::max();
      if (pool->core_waiters != 0) pool->core_cv.notify_one();  // a core came free
      // Workers back from waits may outnumber the cap for a moment; the extra ones end here.
      if (pool->working() > pool->max_threads) break;
      // The last task of a burst has ended: what the burst freed goes back to the system once
      // the program stays quiet (a burst that follows keeps it).
      if (pool->queue.empty() && pool->running() == 1) {
        lock.unlock();
        return_freed_memory_soon();
        lock.lock();
      }
      continue;
    }
    if (pool->stopping) break;
    ++pool->idle;
    bool woken =
        pool->work_cv.wait_for(lock, pool->idle_expiry, [&] { return !pool->queue.empty() || pool->stopping; });
    --pool->idle;
    if (!woken) break;  // idle too long and nothing to do
  }
  std::erase(pool->busy_since, &since);
  --pool->threads;
  pool->done_cv.notify_all();
}

// Starts one worker; false when the system refuses a thread. Called with the pool's lock held.
bool start_worker(const std::shared_ptr<Runtime::Pool>& pool) {
  if (pool->threads >= pool->max_threads + Runtime::kMaxWaiting) return false;
  try {
    std::thread(worker_loop, pool).detach();
    ++pool->threads;
    ++pool->starting;
    return true;
  } catch (const std::system_error& e) {
    std::cerr << "[runtime] cannot start a worker thread: " << e.what() << '\n';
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
    // Only workers that have run one task for the whole tick count as held by long calls;
    // those between tasks, or that took theirs within the tick, are about to take more (under
    // load a stalled tick is often just workers waiting for the processor). More workers are
    // started while fewer than one per core are free, at most one per core per tick, and
    // never past the cap.
    auto held_since = std::chrono::steady_clock::now() - kStallTick;
    std::size_t held = 0;
    for (const auto* since : pool->busy_since)
      if (*since <= held_since) ++held;
    // Workers inside a Wait are neither free nor held: they are not workers while they wait.
    std::size_t working = pool->working();
    std::size_t free = working - std::min(held, working);
    if (free >= pool->core) continue;
    std::size_t room = pool->max_threads > working ? pool->max_threads - working : 0;
    std::size_t more = std::min({pool->queue.size() - pool->idle - pool->starting, pool->core - free, room});
    for (std::size_t i = 0; i < more; ++i) {
      if (!start_worker(pool)) break;
    }
  }
  pool->watching = false;
  pool->done_cv.notify_all();
}
}  // namespace

Runtime::Runtime(std::chrono::milliseconds idle_expiry, std::size_t max_threads) : pool_(std::make_shared<Pool>()) {
  pool_->idle_expiry = idle_expiry;
  std::size_t cores = std::max<std::size_t>(2, std::thread::hardware_concurrency());
  pool_->max_threads = max_threads != 0 ? max_threads : cores + kLongCallLane;
  pool_->core = std::min(cores, pool_->max_threads);
}

Runtime::~Runtime() {
  std::unique_lock lock(pool_->mu);
  pool_->stopping = true;
  pool_->work_cv.notify_all();
  pool_->watch_cv.notify_all();
  if (current_pool == pool_.get()) return;  // released by one of its own tasks: the others finish alone
  pool_->done_cv.wait(lock, [&] { return pool_->threads == 0 && !pool_->watching; });
}

void Runtime::spawn(Task task) {
  if (current_batch != nullptr && &current_batch->runtime_ == this) {
    current_batch->tasks_.push_back(std::move(task));
    return;
  }
  std::unique_lock lock(pool_->mu);
  pool_->queue.push_back(std::move(task));
  hand_over(1, lock);
}

// `added` tasks were just queued (the lock is held): wake an idle worker for each as far as
// there are idle ones, start workers up to one per core for the rest, and past that leave them
// to the watcher.
void Runtime::hand_over(std::size_t added, std::unique_lock<std::mutex>& lock) {
  Pool& p = *pool_;
  std::size_t wake = std::min(added, p.idle);
  for (std::size_t i = 0; i < wake; ++i) p.work_cv.notify_one();
  if (!p.unserved()) return;
  while (p.unserved() && p.working() < p.core) {
    if (!start_worker(pool_)) break;
  }
  if (!p.unserved()) return;
  if (p.working() == 0) {
    // No worker at all: run the tasks here rather than never.
    std::deque<Task> mine;
    mine.swap(p.queue);
    lock.unlock();
    for (auto& t : mine) run_guarded(t);
    return;
  }
  if (p.working() < p.core) return;  // a busy worker takes them when it is free
  // Every worker is busy: the watcher adds workers if they stop taking tasks.
  if (p.watching) {
    p.watch_cv.notify_one();
    return;
  }
  try {
    std::thread(watcher_loop, pool_).detach();
    p.watching = true;
  } catch (const std::system_error& e) {
    std::cerr << "[runtime] cannot start the watcher thread: " << e.what() << '\n';
    if (p.working() < p.max_threads) start_worker(pool_);  // no watcher: fall back to a thread for these
  }
}

std::size_t Runtime::max_threads() const { return pool_->max_threads; }

Runtime::Wait::Wait() {
  Pool* p = current_pool;
  if (p == nullptr || current_since == nullptr) return;
  std::lock_guard lock(p->mu);
  if (p->waiting >= kMaxWaiting) return;  // past the bound the wait keeps its worker
  ++p->waiting;
  counted_ = true;
  *current_since = std::chrono::steady_clock::time_point::max();  // not held by a long call: waiting
  // This worker's place is free: a task back from a wait may have its core, and queued tasks a
  // worker.
  if (p->core_waiters != 0) p->core_cv.notify_one();
  if (p->unserved() && p->working() < p->core) start_worker(p->shared_from_this());
}

Runtime::Wait::~Wait() {
  if (!counted_) return;
  Pool* p = current_pool;
  std::unique_lock lock(p->mu);
  --p->waiting;
  // The rest of the task is work for a processor: it waits while every core runs a task. A
  // whole tick in which no worker takes a task means those tasks are held by long calls, not
  // computing, and this one goes on.
  while (p->running() > p->core && !p->stopping) {
    std::uint64_t taken = p->taken;
    ++p->core_waiters;
    p->core_cv.wait_for(lock, kStallTick);
    --p->core_waiters;
    if (p->taken == taken) break;
  }
  *current_since = std::chrono::steady_clock::now();
}

Runtime::Batch::Batch(Runtime& runtime) : runtime_(runtime), outer_(current_batch) { current_batch = this; }

Runtime::Batch::~Batch() {
  current_batch = outer_;
  try {
    flush();
  } catch (const std::exception& e) {
    std::cerr << "[runtime] handing over held tasks failed: " << e.what() << '\n';
  }
}

void Runtime::Batch::flush() {
  if (tasks_.empty()) return;
  Pool& p = *runtime_.pool_;
  std::unique_lock lock(p.mu);
  for (auto& t : tasks_) p.queue.push_back(std::move(t));
  std::size_t added = tasks_.size();
  tasks_.clear();
  runtime_.hand_over(added, lock);
}

std::size_t Runtime::Batch::held() const { return tasks_.size(); }

std::size_t Runtime::threads() const {
  std::lock_guard lock(pool_->mu);
  return pool_->threads;
}

std::size_t Runtime::waiting() const {
  std::lock_guard lock(pool_->mu);
  return pool_->waiting;
}

}  // namespace mv::lib
