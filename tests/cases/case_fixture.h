/*
 * Gives the command tests a temporary vault and short ways to run the program's commands by name.
 * call adds the vault path and invokes the command; ok and err check the outcome and hand back its
 * value, and expect_err compares the error's type and message exactly.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "support/temp_dir.h"

namespace mv::cases::test {

namespace fs = std::filesystem;
using nlohmann::json;

// Calls commands of the program's table in a fresh vault.
class VaultCommands : public ::testing::Test {
 protected:
  lib::Answer call(std::string_view name, json args) {
    // A test may pass its own vaultPath, which is then kept.
    if (!args.contains("vaultPath")) args["vaultPath"] = vault_.path().string();
    const auto* cmd = lib::program_commands().find(name);
    EXPECT_NE(cmd, nullptr) << name;
    // EXPECT_NE records the failure but does not stop, so an unknown name must return here before
    // cmd is used.
    if (cmd == nullptr) return {};
    return cmd->invoke(app_, lib::Payload{std::move(args)});
  }
  json ok(std::string_view name, json args) {
    auto a = call(name, std::move(args));
    EXPECT_TRUE(a.ok) << name << ": " << a.value.dump();
    return a.value;
  }
  // The error as {"type", "message"}.
  json err(std::string_view name, json args) {
    auto a = call(name, std::move(args));
    EXPECT_FALSE(a.ok) << name << ": " << a.value.dump();
    return a.value;
  }
  void expect_err(std::string_view name, json args, std::string_view type, std::string_view message) {
    auto e = err(name, std::move(args));
    // A missing key reads as "", so it shows up as a failed comparison and not as an exception.
    EXPECT_EQ(e.value("type", ""), type) << e.dump();
    EXPECT_EQ(e.value("message", ""), message) << e.dump();
  }
  std::string v(std::string_view rel) const { return (vault_.path() / rel).string(); }
  std::string read(std::string_view rel) const { return mv::test::read_file(vault_.path() / rel); }

  lib::App app_{std::make_shared<lib::Runtime>(), nullptr};
  mv::test::TempDir vault_;
};

}  // namespace mv::cases::test
