#include "lib/memory_return.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace mv::lib {

namespace {

constexpr auto kQuiet = std::chrono::seconds(1);
constexpr int kOwnMappingFrom = 256 * 1024;

// The pending return: when it is due, and whether its thread waits for that.
struct PendingReturn {
  std::mutex mu;
  std::condition_variable cv;
  std::chrono::steady_clock::time_point due;
  bool waiting = false;
};

PendingReturn& pending() {
  static auto* p = new PendingReturn;  // never released: its thread may outlive every owner
  return *p;
}

}  // namespace

void return_freed_memory_soon() {
  PendingReturn& p = pending();
  std::lock_guard lock(p.mu);
  p.due = std::chrono::steady_clock::now() + kQuiet;
  if (p.waiting) return;  // the waiting thread sees the later time
  p.waiting = true;
  try {
    std::thread([&p] {
      std::unique_lock wait(p.mu);
      while (std::chrono::steady_clock::now() < p.due) p.cv.wait_until(wait, p.due);
      p.waiting = false;
      wait.unlock();
      malloc_trim(0);
    }).detach();
  } catch (const std::exception&) {
    p.waiting = false;  // no thread to spare: the memory stays until the next large reply
  }
}

void keep_allocator_lean() {
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  mallopt(M_ARENA_MAX, static_cast<int>(cores));
}

}  // namespace mv::lib
