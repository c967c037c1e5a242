#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

#include <nlohmann/json.hpp>

#include "shell/app_config.h"
#include "shell/ipc_frame.h"
#include "shell/path_ops.h"

namespace {

TEST(IpcFrame, ParsesCallsAndRefusesOtherMessages) {
  auto c = mv::shell::parse_ipc_call(R"({"cmd":"get_cases","args":{"patient":"Doe"}})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->cmd, "get_cases");
  EXPECT_EQ(c->args, nlohmann::json({{"patient", "Doe"}}));
  auto no_args = mv::shell::parse_ipc_call(R"({"cmd":"cloud_status"})");
  ASSERT_TRUE(no_args);
  EXPECT_TRUE(no_args->args.is_object());
  auto array_args = mv::shell::parse_ipc_call(R"({"cmd":"x","args":[1]})");
  ASSERT_TRUE(array_args);
  EXPECT_TRUE(array_args->args.is_array());
  for (const char* bad : {"", "null", "[]", R"({"args":{}})", R"({"cmd":1})", "{\"cmd\":\"a\"", "\xff"})
    EXPECT_FALSE(mv::shell::parse_ipc_call(bad)) << bad;
}

TEST(IpcFrame, EnvelopesNeverThrowOnBadText) {
  EXPECT_EQ(mv::shell::ipc_envelope(true, "x"), R"({"ok":true,"value":"x"})");
  EXPECT_EQ(mv::shell::ipc_envelope(false, "Command a not found"), R"({"error":"Command a not found","ok":false})");
  EXPECT_EQ(mv::shell::ipc_envelope(true, std::string("a\xff")), "{\"ok\":true,\"value\":\"a\xEF\xBF\xBD\"}");
}

TEST(IpcFrame, EventScriptCarriesJsonLiterals) {
  EXPECT_EQ(mv::shell::event_script("cloud-error", "</script>\u2028"),
            "window.__mvShell && window.__mvShell.emit(\"cloud-error\", \"</script>\u2028\");");
}

TEST(PathJoin, NormalisesLexically) {
  struct Case {
    std::vector<std::string> parts;
    const char* joined;
  };
  const Case cases[] = {
      {{"/vault", "Doe, J", "episode.md"}, "/vault/Doe, J/episode.md"},
      {{"/vault/", "a/", "./b"}, "/vault/a/b"},
      {{"a", "..", "b"}, "b"},
      {{"/a", "/b"}, "/b"},
      {{"", "a", ""}, "a"},
      {{}, "."},
      {{"/"}, "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(mv::shell::join_paths(c.parts), c.joined);
}

TEST(Configuration, BuiltOnItsOwnThreadFromTheCompiledSettings) {
  auto c = mv::shell::build_config_on_thread(mv::shell::AssetTable{});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->product_name, "Mavrel Vuvod");
  EXPECT_EQ(c->version, "0.3.11");
  EXPECT_EQ(c->identifier, "com.torvexa.mavrel-vault");
  EXPECT_EQ(c->window.label, "main");
  EXPECT_EQ(c->window.title, "Mavrel Vuvod");
  EXPECT_EQ(c->window.width, 1200);
  EXPECT_EQ(c->window.height, 900);
  EXPECT_TRUE(c->window.center);
  ASSERT_EQ(c->updater.endpoints.size(), 1u);
  EXPECT_TRUE(c->updater.endpoints[0].starts_with("https://"));
  EXPECT_TRUE(c->updater.endpoints[0].ends_with("/download/latest.json"));
  EXPECT_EQ(c->updater.pubkey.size(), 152u);
  EXPECT_EQ(c->updater.platform, "linux-x86_64");
  EXPECT_EQ(c->updater.install_command, (std::vector<std::string>{"pkexec", "apt-get", "install", "-y"}));
  EXPECT_EQ(mv::shell::kConfigThreadStack, 8388608u);
}

}  // namespace
