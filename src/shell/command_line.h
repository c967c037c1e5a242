#pragma once

#include <cstdio>
#include <optional>

namespace mv::shell {

// The program's own options, read before anything of the window starts: "--help" (or "-h")
// prints what the program is and its options, "--version" its name and version, each on
// `out`, and the program then ends with the answered exit code. Any other argument is ignored
// (none: nothing to answer) and the window opens.
std::optional<int> answer_command_line(int argc, char** argv, std::FILE* out);

}  // namespace mv::shell
