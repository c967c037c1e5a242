#pragma once

// Calls one command of the program's table the way the page does and waits for its answer.

#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"

namespace mv::test {

struct Called {
  bool ok = false;
  nlohmann::json value;
  // Error variant name and text of a refused call ("" for an argument refusal).
  std::string type() const { return !ok && value.is_object() ? value.value("type", "") : ""; }
  std::string message() const {
    if (ok) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.value("message", nlohmann::json("")).is_string() ? value.value("message", "") : value["message"].dump();
  }
};

inline Called call(const std::string& name, nlohmann::json args) {
  static lib::App app(std::make_shared<lib::Runtime>(), [](const std::string&, const nlohmann::json&) {});
  auto done = std::make_shared<std::promise<lib::Answer>>();
  auto fut = done->get_future();
  lib::Payload payload;
  payload.json = std::move(args);
  bool found = lib::handle_command(app, name, std::move(payload), [done](lib::Answer a) { done->set_value(std::move(a)); });
  if (!found) return Called{false, nlohmann::json(lib::command_not_found(name))};
  lib::Answer a = fut.get();
  return Called{a.ok, std::move(a.value)};
}

}  // namespace mv::test
