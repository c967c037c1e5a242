#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace mv::lib {

// The task runtime. A task goes to an idle worker when there is one, else to a new worker up to
// one per core. Past that it waits for a worker to come free, and if the busy workers stop
// taking tasks for a millisecond (they are all held by long calls, such as a model that answers
// in a minute) a watcher starts more, so a long task never holds up a short command while a
// burst of short ones runs on a bounded set of threads. Workers that stay idle for a while end
// themselves.
class Runtime {
 public:
  // `idle_expiry`: how long a worker waits for a new task before it ends itself.
  explicit Runtime(std::chrono::milliseconds idle_expiry = std::chrono::seconds(10));
  ~Runtime();  // waits for running and queued tasks
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. Exceptions escaping it are caught and written to stderr.
  void spawn(std::function<void()> task);
  // Same pool; named apart for blocking file and audio work.
  void spawn_blocking(std::function<void()> task) { spawn(std::move(task)); }

  // Worker threads alive now (busy or idle).
  std::size_t threads() const;

  // The pool's shared part; workers keep it alive, so a runtime released from inside one of
  // its own tasks leaves nothing dangling.
  struct Pool;

 private:
  std::shared_ptr<Pool> pool_;
};

}  // namespace mv::lib
