#pragma once

// Calls one command of the program's table the way the page does and waits for its answer;
// events the commands send are kept for the test to look at.

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "support/command_answer.h"

namespace mv::test {

struct Called {
  bool ok = false;
  nlohmann::json value;
  // Error variant name of a refused call ("" for an argument refusal, which is a plain text).
  std::string type() const { return !ok && value.is_object() ? value.value("type", "") : ""; }
  std::string message() const {
    if (ok) return "";
    if (value.is_string()) return value.get<std::string>();
    const auto& m = value["message"];
    return m.is_string() ? m.get<std::string>() : m.dump();
  }
};

class EventLog {
 public:
  void add(const std::string& name, const nlohmann::json& payload) {
    std::lock_guard lock(mu_);
    events_.emplace_back(name, payload);
  }
  std::vector<std::pair<std::string, nlohmann::json>> take() {
    std::lock_guard lock(mu_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mu_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
};

inline EventLog& events() {
  static EventLog log;
  return log;
}

inline const lib::App& test_app() {
  static lib::App app(std::make_shared<lib::Runtime>(),
                      [](const std::string& name, const nlohmann::json& payload) { events().add(name, payload); });
  return app;
}

inline Called call(const std::string& name, nlohmann::json args) {
  lib::Answer a = answer(test_app(), name, std::move(args));
  return Called{a.ok, std::move(a.value)};
}

}  // namespace mv::test
