#pragma once

// The program's table of named commands and the dispatch of one call of the page.
//
// The table is made of the declarations of every command module (one per file of
// src/commands, plus the lib's own): names are matched exactly, byte for byte. A task command
// runs on the runtime; a main-thread command runs on the thread that delivers the call (or
// through the main-thread runner) and is answered before the dispatch returns, and so is an
// inline command, always on the thread that delivers the call. Every call that is found is
// answered exactly once, also when its body throws.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/app.h"
#include "lib/command.h"

namespace mv::lib {

// Runs a main-thread command's whole call (decode, body, answer). Empty: run it inline on the
// calling thread, which is the thread that delivered the call.
using MainThreadRunner = std::function<void(std::function<void()>)>;
using AnswerFn = std::function<void(Answer)>;

class CommandTable {
 public:
  // A table of these declarations; fails with the name of a command declared twice.
  static std::expected<CommandTable, std::string> make(std::vector<Command> commands);

  // The command of exactly that name, or null.
  const Command* find(std::string_view name) const;
  const std::vector<Command>& commands() const { return commands_; }

  // Starts the call in its command's mode and returns true; false for an unknown name, in which
  // case nothing is answered (the caller answers `command_not_found(name)`).
  bool handle(const App& app, std::string_view name, Payload payload, AnswerFn answer,
              const MainThreadRunner& main_thread = {}) const;
  // Runs the whole call on this thread, whatever its mode, and answers it before returning;
  // false for an unknown name, as handle(). For a caller already on a worker of the runtime.
  bool run_here(const App& app, std::string_view name, const Payload& payload, AnswerFn answer) const;

 private:
  CommandTable() = default;
  std::vector<Command> commands_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// Every command of the program. Built once; a duplicate name ends the program at once.
const CommandTable& program_commands();

// Dispatch through the program's table.
bool handle_command(const App& app, std::string_view name, Payload payload, AnswerFn answer,
                    const MainThreadRunner& main_thread = {});

// "Command {} not found", the refusal of a name that is not in the table.
std::string command_not_found(std::string_view name);

// The lib's own commands (read_export_file).
std::vector<Command> lib_commands();

}  // namespace mv::lib
