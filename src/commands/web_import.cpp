// fetch_url_text: the readable text of a web page, for filling in an organisation's details.

#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/web_import/fetch_text.h"

namespace mv::commands {

std::vector<lib::Command> web_import_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

core::Result<std::string> fetch_url_text(const lib::App&, std::string url) { return web_import::fetch_url_text(url); }

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> web_import_commands() {
  return {lib::command("fetch_url_text", lib::Mode::Task, &fetch_url_text, lib::arg<std::string>("url"))};
}

}  // namespace mv::commands
