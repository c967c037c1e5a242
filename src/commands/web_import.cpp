// fetch_url_text: the readable text of a web page, for filling in an organisation's details.

#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/web_import/fetch_text.h"

namespace mv::commands {

std::vector<lib::Command> web_import_commands();

namespace {

lib::Reply fetch_url_text(const lib::App&, std::string url) {
  auto text = web_import::fetch_url_text(url);
  if (!text) return core::fail(std::move(text.error()));
  return nlohmann::json(std::move(*text));
}

}  // namespace

std::vector<lib::Command> web_import_commands() {
  return {lib::command("fetch_url_text", lib::Mode::Task, &fetch_url_text, lib::arg<std::string>("url"))};
}

}  // namespace mv::commands
