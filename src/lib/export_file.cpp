// read_export_file: the page imports a settings or library export the user picked in a file
// dialog. The path is the user's choice; it is not tied to a vault.

#include "lib/export_file.h"

#include <cerrno>

#include "core/text.h"
#include "core/try.h"
#include "lib/command_table.h"

namespace mv::lib {

namespace {

core::Result<std::string> read_export_file(const std::string& path) {
  auto text = MV_TRY(read_text_file_utf8(path));
  return text;
}

}  // namespace

core::Result<std::string> read_text_file_utf8(const std::string& path) {
  if (path.find('\0') != std::string::npos) return core::fail(core::error_from_errno(EINVAL));
  return core::read_text_file(path);
}

std::vector<Command> lib_commands() {
  return {
      command(
          "read_export_file", Mode::MainThread,
          [](const App&, const std::string& path) { return read_export_file(path); }, arg<std::string>("path")),
  };
}

}  // namespace mv::lib
