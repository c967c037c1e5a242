#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace mv::lib {

// The task runtime. Every task gets a thread at once: an idle worker when there is one, else a
// new one, so a task that waits a minute on a model never delays a short command. Workers
// that stay idle for a while end themselves.
class Runtime {
 public:
  Runtime() = default;
  ~Runtime();  // waits for running tasks
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. Exceptions escaping it are caught and written to stderr.
  void spawn(std::function<void()> task);
  // Same pool; named apart for blocking file and audio work.
  void spawn_blocking(std::function<void()> task) { spawn(std::move(task)); }

  std::size_t threads() const;

 private:
  void worker_loop();

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::condition_variable done_cv_;
  std::deque<std::function<void()>> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace mv::lib
