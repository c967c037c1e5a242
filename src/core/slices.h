#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "core/helper_threads.h"

namespace mv::core {

// How many slices a listing of `n` items is written in: one below `threshold`, otherwise one per
// core (at most 16), each of at least 1024 items.
inline std::size_t slice_count(std::size_t n, std::size_t threshold) {
  if (n < threshold) return 1;
  return std::min(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16), n / 1024);
}

// Runs `work(k, from, to)` for `slices` contiguous parts [from, to) of [0, n): a single part on
// the calling thread, more on helper threads of their own (core/helper_threads.h). Once all have
// ended, the first exception any part threw is thrown again.
template <class F>
void for_each_slice(std::size_t n, std::size_t slices, F&& work) {
  std::vector<std::exception_ptr> errors(slices);
  auto run = [&](std::size_t k) {
    try {
      work(k, n * k / slices, n * (k + 1) / slices);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  if (slices == 1)
    run(0);
  else
    run_on_helpers(slices, run);
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace mv::core
