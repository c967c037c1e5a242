/*
 * Scans the arguments from left to right and lets the first known option decide both the printed
 * text and the exit code.
 */
#include "shell/command_line.h"

#include <string_view>

#include "config/identity.h"

namespace mv::shell {

namespace {

constexpr std::string_view kUsage =
    "Usage: mavrel-vuvod [--help | --version]\n"
    "\n"
    "Opens the desktop program Mavrel Vuvod, with which an occupational-health practitioner keeps\n"
    "case records and writes reports with language models. Other arguments are ignored.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the program's version and exit\n"
    "\n"
    "mavrel-vuvod-host --stdio serves the program's commands without a window.\n";

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv, std::FILE* out) {
  // Index 0 is the program's own name. With "--version --help" only the version is printed.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), out);
      // Output is buffered, so a full disk may show only at this flush.
      return std::fflush(out) == 0 ? 0 : 1;
    }
    if (arg == "--version") {
      // A string view need not end in a zero byte, so its length goes along as the precision, an
      // int.
      std::fprintf(out, "%.*s %.*s\n", static_cast<int>(config::kProductName.size()), config::kProductName.data(),
                   static_cast<int>(config::kVersion.size()), config::kVersion.data());
      return std::fflush(out) == 0 ? 0 : 1;
    }
  }
  return std::nullopt;
}

}  // namespace mv::shell
