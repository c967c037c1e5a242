#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

// What one run of an external program produced.
struct ProcessOutcome {
  std::optional<int> exit_code;  // none when the process was ended by a signal
  std::string out;               // everything written to standard output
  std::string err;               // everything written to standard error
};

// Starts `program` with `args` (one element per argument, no shell), waits for it and reads
// both output streams to their ends. Standard input is an open pipe that is never written.
// Every pipe is close-on-exec, so concurrent runs never hold each other's pipe ends, and the
// child runs with umask 077 so the files it creates are private. The error is the system's
// reason when the process cannot be started.
std::expected<ProcessOutcome, std::string> run_program(const std::filesystem::path& program,
                                                       const std::vector<std::string>& args);

// The folder of the running executable (from /proc/self/exe).
std::expected<std::filesystem::path, std::string> executable_folder();

// Where a helper program is taken from: the file `name` beside the executable when it is
// there, else the first executable `name` on PATH, else the path beside the executable (whose
// start then fails with "not found"). The error comes only when no path can be formed at all.
std::expected<std::filesystem::path, std::string> locate_program(const std::string& name);

}  // namespace mv::platform
