#pragma once

// Runs work over the indices 0..n-1 on a few threads (below the window's priority, see
// core/helper_threads.h); results are kept per index, so callers combine them in index order and
// the outcome does not depend on the schedule.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>

#include "core/helper_threads.h"

namespace mv::reports {

// Threads a vault walk uses by default: the machine's cores, at most 8.
inline unsigned default_walk_threads() {
  unsigned n = std::thread::hardware_concurrency();
  return std::clamp(n, 1u, 8u);
}

template <class F>
void for_each_index(std::size_t n, unsigned threads, F&& work) {
  if (threads <= 1 || n < 2) {
    for (std::size_t i = 0; i < n; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  core::run_on_helpers(std::min<std::size_t>(threads, n), [&](std::size_t) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) work(i);
  });
}

}  // namespace mv::reports
