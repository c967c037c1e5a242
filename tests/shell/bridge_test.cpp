#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app_config.h"
#include "shell/ipc_frame.h"
#include "shell/path_ops.h"
#include "shell/permissions.h"
#include "shell/shell.h"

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
  // Values inside objects and arrays, broken text among them, and escapes.
  EXPECT_EQ(mv::shell::ipc_envelope(true, nlohmann::json{{"b", {1, "q\"\n"}}, {"a", nullptr}}),
            R"({"ok":true,"value":{"a":null,"b":[1,"q\"\n"]}})");
  EXPECT_EQ(mv::shell::ipc_envelope(false, nlohmann::json{{"message", std::string("x\xc3")}}),
            "{\"error\":{\"message\":\"x\xEF\xBF\xBD\"},\"ok\":false}");
  // A long text is written as it stands, between the envelope's members.
  const std::string text(1 << 20, 'r');
  EXPECT_EQ(mv::shell::ipc_envelope(true, text), "{\"ok\":true,\"value\":\"" + text + "\"}");
}

TEST(IpcFrame, AWrittenReplyMakesTheSameEnvelopeAsItsValue) {
  const nlohmann::json value = {{"a", {1, 2}}, {"b", "t\u00e9xt"}};
  const std::string compact = value.dump();
  // However the text is cut into pieces.
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, compact.size()}) {
    std::vector<std::string> pieces = {compact.substr(0, cut), compact.substr(cut)};
    EXPECT_EQ(mv::shell::ipc_envelope_written(std::move(pieces)), mv::shell::ipc_envelope(true, value)) << cut;
  }
}

TEST(IpcFrame, AsciiJsonParsesToTheSameValue) {
  // Text past ASCII of one, two, three and four bytes, inside strings and names, among escapes.
  const nlohmann::json value = {{"K\u00fcbra", {"caf\u00e9", "\u20ac 5", "\U0001F600", "q\"\\\n\u007f"}},
                                {"plain", "text"}};
  const std::string ascii = mv::shell::ascii_json(value.dump());
  EXPECT_TRUE(std::ranges::all_of(ascii, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << ascii;
  EXPECT_EQ(nlohmann::json::parse(ascii), value);
  EXPECT_NE(ascii.find(R"(\ud83d\ude00)"), std::string::npos) << "a pair past U+FFFF";
  // ASCII text is handed back as it is.
  EXPECT_EQ(mv::shell::ascii_json(R"({"a":"\u00e9"})"), R"({"a":"\u00e9"})");
  // Broken sequences (a lone continuation byte, a cut sequence, an encoded surrogate, an overlong
  // form) become U+FFFD each, and what follows them is kept.
  for (const char* broken : {"\"\x80x\"", "\"\xc3\"", "\"\xed\xa0\x80x\"", "\"\xc0\xafx\""}) {
    const std::string out = mv::shell::ascii_json(broken);
    const auto parsed = nlohmann::json::parse(out).get<std::string>();
    EXPECT_TRUE(parsed.starts_with("\xEF\xBF\xBD")) << out;
    EXPECT_EQ(parsed.back() == 'x', std::string_view(broken).ends_with("x\"")) << out;
  }
}

TEST(IpcFrame, EventScriptCarriesJsonLiterals) {
  EXPECT_EQ(mv::shell::event_script("cloud-error", "</script>\u2028"),
            "window.__mvShell && window.__mvShell.emit(\"cloud-error\", \"</script>\u2028\");");
}

// Arrays nested `levels` deep around a number, built by the parser (which does not recurse).
nlohmann::json nested(std::size_t levels) {
  return nlohmann::json::parse(std::string(levels, '[') + "1" + std::string(levels, ']'));
}

TEST(ShellBridge, DeepArgumentsOfShellCommandsAreRefusedBeforeAnyHandler) {
  bool handled = false;
  mv::shell::ShellCommands commands;
  commands["event:emit"] = [&](mv::shell::Shell&, const nlohmann::json&, const mv::shell::ShellReply& reply) {
    handled = true;
    reply(true, nullptr);
  };
  mv::shell::Shell shell(mv::shell::AppConfig{}, std::move(commands), false);
  struct Case {
    nlohmann::json args;
    const char* refusal;  // null: not refused for its depth
  } cases[] = {
      {{{"event", "x"}, {"payload", nested(129)}},
       "invalid args `payload` for command `event:emit`: recursion limit exceeded"},
      {{{"payload", nested(200000)}}, "invalid args `payload` for command `event:emit`: recursion limit exceeded"},
      {nested(129), "invalid args for command `event:emit`: recursion limit exceeded"},
      {{{"event", "x"}, {"payload", nested(128)}}, nullptr},
  };
  for (auto& c : cases) {
    std::optional<nlohmann::json> answer;
    shell.dispatch("event:emit", std::move(c.args), [&](bool ok, nlohmann::json value) {
      EXPECT_FALSE(ok);
      answer = std::move(value);
    });
    ASSERT_TRUE(answer);
    if (c.refusal) EXPECT_EQ(*answer, c.refusal);
    // Within the limit the call goes on to the grant, which a shell without its page refuses.
    else
      EXPECT_EQ(*answer, mv::shell::refusal_text("event:emit"));
  }
  EXPECT_FALSE(handled);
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
