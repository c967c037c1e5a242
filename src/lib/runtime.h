#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mv::lib {

// The task runtime. A task goes to an idle worker when there is one, else to a new worker up to
// one per core. Past that it waits for a worker to come free, and if the busy workers stop
// taking tasks for a millisecond (they are all held by long calls) a watcher starts more, so a
// long task never holds up a short command while a burst of short ones runs on the per-core
// workers. The working workers never outnumber a fixed cap: past it, tasks wait for a worker to
// come free. Workers that stay idle for a while end themselves.
//
// A worker that waits on the outside world (a model that answers in a minute, a child process)
// says so with a Wait for the length of the wait: it then counts as waiting, not working, and
// the runtime gets another worker for the queue when it needs one. Any number of tasks may wait
// at once (up to kMaxWaiting); after its wait a task goes on when a core is free for it.
class Runtime {
 public:
  // A task: run once, then released. May own what it needs (it is moved, never copied).
  using Task = std::move_only_function<void()>;

  // Workers the runtime may start beyond one per core, for tasks held up by long calls.
  static constexpr std::size_t kLongCallLane = 64;
  // Workers that may be inside a Wait at once; a task that waits past these keeps its worker.
  static constexpr std::size_t kMaxWaiting = 4096;

  // For the length of its life, the worker of a runtime that made it counts as waiting: it is
  // not one of the workers that take tasks, and its task holds no core. Made anywhere else (not
  // on a worker), it does nothing. For blocking waits that take no processor time: network
  // transfers, child processes.
  class Wait {
   public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

   private:
    bool counted_ = false;
  };

  // `idle_expiry`: how long a worker waits for a new task before it ends itself.
  // `max_threads`: the cap on workers; 0 means one per core plus kLongCallLane.
  explicit Runtime(std::chrono::milliseconds idle_expiry = std::chrono::seconds(10), std::size_t max_threads = 0);
  ~Runtime();  // waits for running and queued tasks
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. Exceptions escaping it are caught and written to stderr.
  void spawn(Task task);
  // Same pool; named apart for blocking file and audio work.
  void spawn_blocking(Task task) { spawn(std::move(task)); }

  // Worker threads alive now (busy, waiting or idle).
  std::size_t threads() const;
  // Workers inside a Wait now.
  std::size_t waiting() const;
  // The cap on worker threads.
  std::size_t max_threads() const;

  // While a Batch is open, tasks spawned on its thread to this runtime are held and handed to
  // the workers together at flush() or at its end: one hand-over and as few wake-ups as there
  // are tasks for idle workers, instead of one per task. For a reader with several requests
  // at hand; flush before waiting for more.
  class Batch {
   public:
    explicit Batch(Runtime& runtime);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void flush();
    std::size_t held() const;

   private:
    friend class Runtime;
    Runtime& runtime_;
    Batch* outer_;
    std::vector<Task> tasks_;
  };

  // The pool's shared part; workers keep it alive, so a runtime released from inside one of
  // its own tasks leaves nothing dangling.
  struct Pool;

 private:
  void hand_over(std::size_t added, std::unique_lock<std::mutex>& lock);
  std::shared_ptr<Pool> pool_;
};

}  // namespace mv::lib
