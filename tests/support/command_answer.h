#pragma once

// The one way the C++ tests call a command of the program's table and wait for its answer.

#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lib/command_table.h"

namespace mv::test {

// Calls a command of `app` and waits for its answer. A name the table does not hold fails the
// test (the answer is then the table's refusal).
inline lib::Answer answer(const lib::App& app, const std::string& name, nlohmann::json args) {
  auto done = std::make_shared<std::promise<lib::Answer>>();
  auto fut = done->get_future();
  lib::Payload payload;
  payload.json = std::move(args);
  if (!lib::handle_command(app, name, std::move(payload), [done](lib::Answer a) { done->set_value(std::move(a)); })) {
    ADD_FAILURE() << "no command named `" << name << "` in the table";
    return lib::Answer{false, nlohmann::json(lib::command_not_found(name))};
  }
  return fut.get();
}

}  // namespace mv::test
