#pragma once

#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"

namespace mv::test {

// Calls a command of the program's table and waits for its answer.
inline mv::lib::Answer call(const std::string& name, nlohmann::json args) {
  static auto runtime = std::make_shared<mv::lib::Runtime>();
  mv::lib::App app(runtime, nullptr);
  auto got = std::make_shared<std::promise<mv::lib::Answer>>();
  bool found = mv::lib::handle_command(app, name, mv::lib::Payload{std::move(args)},
                                       [got](mv::lib::Answer a) { got->set_value(std::move(a)); });
  if (!found) return mv::lib::Answer{false, "Command " + name + " not found"};
  return got->get_future().get();
}

inline nlohmann::json error_json(const char* type, const std::string& message) {
  return nlohmann::json{{"type", type}, {"message", message}};
}

}  // namespace mv::test
