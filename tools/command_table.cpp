// mv-command-table: writes the program's command table as JSON for the build's tools (the
// page's command map): every command's name, mode, parameters (key, type, optional) and result type, and
// the names of the error kinds in their order.
//
//   mv-command-table <output.json>

#include <cstdio>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "lib/command_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.json>\n", argc > 0 ? argv[0] : "mv-command-table");
    return 2;
  }
  nlohmann::ordered_json commands = nlohmann::ordered_json::array();
  for (const auto& c : mv::lib::program_commands().commands()) {
    nlohmann::ordered_json args = nlohmann::ordered_json::array();
    for (const auto& a : c.args) args.push_back({{"key", a.key}, {"type", a.type}, {"optional", a.optional}});
    commands.push_back({{"name", c.name},
                        {"mode", c.mode == mv::lib::Mode::MainThread ? "main-thread"
                                 : c.mode == mv::lib::Mode::Inline   ? "inline"
                                                                     : "task"},
                        {"args", std::move(args)},
                        {"result", c.result}});
  }
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  for (auto k = static_cast<unsigned>(mv::core::ErrorKind::FileNotFound);
       k <= static_cast<unsigned>(mv::core::ErrorKind::InternalError); ++k)
    errors.push_back(std::string(mv::core::kind_name(static_cast<mv::core::ErrorKind>(k))));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << nlohmann::ordered_json{{"commands", std::move(commands)}, {"errors", std::move(errors)}}.dump(1) << '\n';
  if (!out) {
    std::cerr << "mv-command-table: cannot write " << argv[1] << std::endl;
    return 1;
  }
  return 0;
}
