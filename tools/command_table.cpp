// mv-command-table: writes the program's command table as JSON for the build's tools (the
// page's command map): every command's name, mode, parameters (key, type, optional) and reply
// type; the events and their payload types; the records and enumerations those types name, described from their
// compiled declarations (each field's key, type, whether it is required and how it is written); the names of the shapes
// declared by the page; and the names of the error kinds in their order.
//
//   mv-command-table <output.json>

#include <cstdio>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/record.h"
#include "lib/command_events.h"
#include "lib/command_table.h"

namespace {

std::string_view presence_text(mv::core::Presence p) {
  switch (p) {
    case mv::core::Presence::Always:
      return "always";
    case mv::core::Presence::Nullable:
      return "nullable";
    case mv::core::Presence::Omittable:
      return "omittable";
  }
  return "omittable";
}

}  // namespace

// A build tool: an exception that ends it fails the build with its message.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.json>\n", argc > 0 ? argv[0] : "mv-command-table");
    return 2;
  }
  mv::core::TypeCatalog catalog;
  nlohmann::ordered_json commands = nlohmann::ordered_json::array();
  for (const auto& c : mv::lib::program_commands().commands()) {
    nlohmann::ordered_json args = nlohmann::ordered_json::array();
    for (const auto& a : c.args) args.push_back({{"key", a.key}, {"type", a.type(catalog)}, {"optional", a.optional}});
    commands.push_back({{"name", c.name},
                        {"mode", c.mode == mv::lib::Mode::MainThread ? "main-thread"
                                 : c.mode == mv::lib::Mode::Inline   ? "inline"
                                                                     : "task"},
                        {"args", std::move(args)},
                        {"result", c.result(catalog)}});
  }
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const auto& e : mv::lib::program_events()) events.push_back({{"name", e.name}, {"payload", e.payload(catalog)}});
  if (!catalog.errors().empty()) {
    for (const auto& e : catalog.errors()) std::cerr << "mv-command-table: " << e << '\n';
    return 1;
  }
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const auto& r : catalog.records()) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const auto& f : r.fields)
      fields.push_back(
          {{"key", f.key}, {"type", f.type}, {"required", f.required}, {"presence", presence_text(f.presence)}});
    records.push_back({{"name", r.name}, {"fields", std::move(fields)}, {"catchAll", r.catch_all}});
  }
  nlohmann::ordered_json enums = nlohmann::ordered_json::array();
  for (const auto& e : catalog.enums()) enums.push_back({{"name", e.name}, {"texts", e.texts}});
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  for (auto k = static_cast<unsigned>(mv::core::ErrorKind::FileNotFound);
       k <= static_cast<unsigned>(mv::core::ErrorKind::InternalError); ++k)
    errors.push_back(std::string(mv::core::kind_name(static_cast<mv::core::ErrorKind>(k))));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << nlohmann::ordered_json{{"commands", std::move(commands)}, {"records", std::move(records)},
                                {"enums", std::move(enums)},       {"declared", catalog.declared()},
                                {"events", std::move(events)},     {"errors", std::move(errors)}}
             .dump(1)
      << '\n';
  if (!out) {
    std::cerr << "mv-command-table: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
