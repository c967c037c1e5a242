#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

#include "core/helper_threads.h"
#include "core/slices.h"
#include "modules/reports/parallel.h"

namespace mv::core {
namespace {

int this_threads_nice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, 0);
}

// What the parts of a run saw of their own priority, and how many ran.
struct Seen {
  std::mutex mutex;
  std::multiset<int> nice;
  void note() {
    const int n = this_threads_nice();
    std::scoped_lock lock(mutex);
    nice.insert(n);
  }
};

// Every part of a long read runs below the window's priority, and the thread that asked for the
// read keeps its own: a thread cannot raise its priority again once lowered, and the asking
// thread goes on to serve the next command.
TEST(HelperThreads, EveryPartRunsBelowTheCallerWhoseOwnPriorityStays) {
  const int caller = this_threads_nice();
  const int below = std::max(caller, kHelperNice);

  Seen helpers;
  run_on_helpers(3, [&](std::size_t) { helpers.note(); });
  Seen indices;
  reports::for_each_index(64, 4, [&](std::size_t) { indices.note(); });
  Seen slices;
  std::atomic<std::size_t> covered{0};
  for_each_slice(3000, 3, [&](std::size_t, std::size_t from, std::size_t to) {
    slices.note();
    covered += to - from;
  });

  EXPECT_EQ(helpers.nice.size(), 3u);
  EXPECT_EQ(indices.nice.size(), 64u);
  EXPECT_EQ(slices.nice.size(), 3u);
  EXPECT_EQ(covered.load(), 3000u);
  for (const Seen* seen : {&helpers, &indices, &slices})
    for (int n : seen->nice) EXPECT_GE(n, below);
  EXPECT_EQ(this_threads_nice(), caller);
}

// A run of one part stays on the calling thread, at its priority.
TEST(HelperThreads, ASinglePartRunsOnTheCaller) {
  const int caller = this_threads_nice();
  std::vector<int> seen;
  reports::for_each_index(1, 8, [&](std::size_t) { seen.push_back(this_threads_nice()); });
  for_each_slice(10, 1, [&](std::size_t, std::size_t, std::size_t) { seen.push_back(this_threads_nice()); });
  EXPECT_EQ(seen, (std::vector<int>{caller, caller}));
}

}  // namespace
}  // namespace mv::core
