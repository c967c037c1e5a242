#include "lib/runtime.h"

#include <chrono>
#include <condition_variable>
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
}  // namespace

struct Runtime::Pool {
  std::mutex mu;
  std::condition_variable work_cv;
  std::condition_variable done_cv;
  std::deque<std::function<void()>> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;  // workers waiting for a task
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
  for (;;) {
    if (!pool->queue.empty()) {
      std::function<void()> task = std::move(pool->queue.front());
      pool->queue.pop_front();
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
}  // namespace

Runtime::Runtime(std::chrono::milliseconds idle_expiry) : pool_(std::make_shared<Pool>()) {
  pool_->idle_expiry = idle_expiry;
}

Runtime::~Runtime() {
  std::unique_lock lock(pool_->mu);
  pool_->stopping = true;
  pool_->work_cv.notify_all();
  if (current_pool == pool_.get()) return;  // released by one of its own tasks: the others finish alone
  pool_->done_cv.wait(lock, [&] { return pool_->threads == 0; });
}

void Runtime::spawn(std::function<void()> task) {
  std::unique_lock lock(pool_->mu);
  pool_->queue.push_back(std::move(task));
  // Every queued task must have a waiting worker of its own; otherwise start one more.
  if (pool_->idle >= pool_->queue.size()) {
    pool_->work_cv.notify_one();
    return;
  }
  try {
    std::thread(worker_loop, pool_).detach();
    ++pool_->threads;
  } catch (const std::system_error& e) {
    std::cerr << "[runtime] cannot start a worker thread: " << e.what() << std::endl;
    if (pool_->threads > 0) return;  // a busy worker takes it when it is free
    // No worker at all: run it here rather than never.
    std::function<void()> mine = std::move(pool_->queue.back());
    pool_->queue.pop_back();
    lock.unlock();
    run_guarded(mine);
  }
}

std::size_t Runtime::threads() const {
  std::lock_guard lock(pool_->mu);
  return pool_->threads;
}

}  // namespace mv::lib
