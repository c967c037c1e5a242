/*
 * Gathers the declared commands into one table, finds a call's command by name and runs it on the
 * thread its mode asks for. The table is built once, on first use, and calls then only read it.
 * Each accepted call has its answer function wrapped in a OnceAnswer before run_call decodes, runs
 * and answers, so a call dropped on the way is still rejected. For an unknown name the result is
 * false and the answer function is not called, which leaves the reply to the caller.
 */
#include "lib/command_table.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "lib/runtime.h"

// The command modules of src/commands; the build writes one MV_COMMAND_MODULE line per file.
namespace mv::commands {
// The module list is included twice: here each line declares a function, in all_declarations it
// calls it. A stem `x` stands for x_commands in both.
#define MV_COMMAND_MODULE(stem) std::vector<mv::lib::Command> stem##_commands();
#include "command_modules.inc"
#undef MV_COMMAND_MODULE
}  // namespace mv::commands

namespace mv::lib {

namespace {

// Answers a call exactly once. If the call is dropped without an outcome (the task never ran
// to its answer), the destructor rejects it, so the page never waits forever.
class OnceAnswer {
 public:
  // `name` is the command's own, which outlives its calls.
  OnceAnswer(std::string_view name, AnswerFn fn) : name_(name), fn_(std::move(fn)) {}
  // A copy would hold the answer function too and could answer the call a second time.
  OnceAnswer(const OnceAnswer&) = delete;
  OnceAnswer& operator=(const OnceAnswer&) = delete;
  ~OnceAnswer() {
    if (fn_) send(Answer{false, nlohmann::json("command " + std::string(name_) + " ended without an answer")});
  }

  void send(Answer a) {
    if (!fn_) return;
    // Cleared before the call, so that if `fn` throws, the destructor finds nothing left to send.
    AnswerFn fn = std::move(fn_);
    fn_ = nullptr;
    try {
      fn(std::move(a));
    } catch (const std::exception& e) {
      std::cerr << "[commands] answering " << name_ << " failed: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "[commands] answering " << name_ << " failed" << '\n';
    }
  }

 private:
  std::string_view name_;
  AnswerFn fn_;
};

// One task call with all it holds, in one allocation.
struct TaskCall {
  TaskCall(const Command& c, const App& a, Payload p, AnswerFn fn)
      : cmd(c), app(a), payload(std::move(p)), once(c.name, std::move(fn)) {}
  // Held by reference, so the command table must outlive the task; `app` is a copy because the
  // caller's may be gone by the time the task runs.
  const Command& cmd;
  App app;
  Payload payload;
  OnceAnswer once;
};

// Decodes, runs and answers one call; whatever a body throws becomes an error text.
void run_call(const Command& cmd, const App& app, const Payload& payload, OnceAnswer& answer) {
  Answer a;
  try {
    a = cmd.invoke(app, payload);
  } catch (const std::exception& e) {
    a = Answer{false, nlohmann::json("command " + std::string(cmd.name) + " failed: " + e.what())};
  } catch (...) {
    a = Answer{false, nlohmann::json("command " + std::string(cmd.name) + " failed: unknown exception")};
  }
  answer.send(std::move(a));
}

std::vector<Command> all_declarations() {
  std::vector<Command> all = lib_commands();
  auto add = [&](std::vector<Command> more) {
    for (auto& c : more) all.push_back(std::move(c));
  };
#define MV_COMMAND_MODULE(stem) add(mv::commands::stem##_commands());
#include "command_modules.inc"
#undef MV_COMMAND_MODULE
  (void)add;
  return all;
}

}  // namespace

std::expected<CommandTable, std::string> CommandTable::make(std::vector<Command> commands) {
  CommandTable t;
  t.commands_ = std::move(commands);
  t.index_.reserve(t.commands_.size());
  for (std::size_t i = 0; i < t.commands_.size(); ++i) {
    // emplace keeps the first entry and reports false for a repeat: with the same name at 0 and 3,
    // the loop stops at i = 3.
    if (!t.index_.emplace(t.commands_[i].name, i).second)
      return std::unexpected("command " + std::string(t.commands_[i].name) + " is declared twice");
  }
  return t;
}

const Command* CommandTable::find(std::string_view name) const {
  auto it = index_.find(name);
  // Points into the table's own storage, so it is valid only as long as the table is.
  return it == index_.end() ? nullptr : &commands_[it->second];
}

bool CommandTable::handle(const App& app, std::string_view name, Payload payload, AnswerFn answer,
                          const MainThreadRunner& main_thread) const {
  const Command* cmd = find(name);
  if (cmd == nullptr) return false;
  if (cmd->mode == Mode::Inline) {
    OnceAnswer once(cmd->name, std::move(answer));
    run_call(*cmd, app, payload, once);
    return true;
  }
  if (cmd->mode == Mode::MainThread) {
    // Shared, since OnceAnswer cannot be copied and the job may be; if the job is dropped unrun,
    // its last copy rejects the call.
    auto once = std::make_shared<OnceAnswer>(cmd->name, std::move(answer));
    auto job = [cmd, app, payload = std::move(payload), once]() mutable { run_call(*cmd, app, payload, *once); };
    // Without a runner the job runs at once on the calling thread.
    if (main_thread)
      main_thread(std::move(job));
    else
      job();
    return true;
  }
  auto call = std::make_unique<TaskCall>(*cmd, app, std::move(payload), std::move(answer));
  // The task owns the call, so dropping it unrun destroys the OnceAnswer, which rejects.
  app.runtime().spawn([call = std::move(call)] { run_call(call->cmd, call->app, call->payload, call->once); });
  return true;
}

// Ignores the command's mode: the body runs on the calling thread and is answered before this
// returns.
bool CommandTable::run_here(const App& app, std::string_view name, const Payload& payload, AnswerFn answer) const {
  const Command* cmd = find(name);
  if (cmd == nullptr) return false;
  OnceAnswer once(cmd->name, std::move(answer));
  run_call(*cmd, app, payload, once);
  return true;
}

const CommandTable& program_commands() {
  static const CommandTable table = [] {
    auto t = CommandTable::make(all_declarations());
    if (!t) {
      std::cerr << "[commands] " << t.error() << '\n';
      std::abort();
    }
    return std::move(*t);
  }();
  return table;
}

bool handle_command(const App& app, std::string_view name, Payload payload, AnswerFn answer,
                    const MainThreadRunner& main_thread) {
  return program_commands().handle(app, name, std::move(payload), std::move(answer), main_thread);
}

std::string command_not_found(std::string_view name) {
  std::string out = "Command ";
  out += name;
  out += " not found";
  return out;
}

}  // namespace mv::lib
