#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace mv::core {

// The nice value of the threads a long read runs its parts on.
inline constexpr int kHelperNice = 10;

// Lowers the calling thread's scheduling priority to the helpers' (Linux keeps a nice value per
// thread). A walk over every report of a large vault keeps every core busy for seconds; at the
// window's own priority the page's, its compositor's and the shell's threads waited for a core
// behind it, and the page stood still for 100–230 ms at a time while the calendar read. Below
// them the read takes every core the window leaves, as fast on an otherwise idle machine.
inline void lower_to_helper_priority() { (void)setpriority(PRIO_PROCESS, 0, kHelperNice); }

// Runs `part(k)` for k in [0, parts) on threads of their own at the helpers' priority and waits
// for all of them. The calling thread runs none of them: its priority is left as it is, which a
// thread cannot raise again once lowered.
template <class F>
void run_on_helpers(std::size_t parts, F&& part) {
  std::vector<std::jthread> helpers;
  helpers.reserve(parts);
  for (std::size_t k = 0; k < parts; ++k)
    helpers.emplace_back([&part, k] {
      lower_to_helper_priority();
      part(k);
    });
}

}  // namespace mv::core
