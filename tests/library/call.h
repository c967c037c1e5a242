#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/runtime.h"
#include "support/command_answer.h"

namespace mv::test {

// Calls a command of the program's table and waits for its answer.
inline mv::lib::Answer call(const std::string& name, nlohmann::json args) {
  static auto runtime = std::make_shared<mv::lib::Runtime>();
  mv::lib::App app(runtime, nullptr);
  return answer(app, name, std::move(args));
}

inline nlohmann::json error_json(const char* type, const std::string& message) {
  return nlohmann::json{{"type", type}, {"message", message}};
}

}  // namespace mv::test
