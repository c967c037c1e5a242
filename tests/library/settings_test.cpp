// Settings document storage and export files.

#include <gtest/gtest.h>

#include <filesystem>

#include "call.h"
#include "modules/library/settings_store.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mv::test::call;
using mv::test::error_json;
using nlohmann::json;

TEST(Settings, LoadWithoutAFileIsNullAndCreatesNothing) {
  mv::test::TempDir dir;
  fs::path vault = dir / "vault";
  auto a = call("load_settings", {{"vaultPath", vault.string()}});
  ASSERT_TRUE(a.ok) << a.value.dump();
  EXPECT_TRUE(a.value.is_null());
  EXPECT_FALSE(fs::exists(vault));
  EXPECT_EQ(*mv::library::redact_settings_api_keys(vault), 2);
}

TEST(Settings, SaveBlanksProviderKeysButTheOllamaAddress) {
  mv::test::TempDir dir;
  std::string v = (dir / "vault").string();
  json doc = json::parse(R"({
    "version": 3, "timestamp": "t",
    "llm": {"credentials": {
      "anthropic": {"apiKey": "sk-ant-secret", "endpoint": "https://a.example"},
      "groq": {"apiKey": "gsk_secret"},
      "mavrel-cloud": {"apiKey": "mc-secret", "endpoint": "https://c.example"},
      "ollama": {"apiKey": "http://127.0.0.1:11434"},
      "OLLAMA": {"apiKey": "http://other:11434"},
      "ollama2": {"apiKey": "blank-me"},
      "empty": {"apiKey": ""}, "nulled": {"apiKey": null}, "numeric": {"apiKey": 5}, "none": {"endpoint": "x"},
      "text": "not an entry"
    }, "temperature": 1.0, "big": 1e2, "n": 1},
    "name": "Zoë"
  })");
  auto a = call("save_settings", {{"settingsData", doc.dump()}, {"vaultPath", v}});
  ASSERT_TRUE(a.ok) << a.value.dump();
  EXPECT_TRUE(a.value.is_null());
  std::string stored = mv::test::read_file(dir / "vault/_meta/settings.json");
  for (const char* secret : {"sk-ant-secret", "gsk_secret", "mc-secret", "blank-me"})
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
  json back = json::parse(stored);
  auto& c = back["llm"]["credentials"];
  EXPECT_EQ(c["anthropic"], (json{{"apiKey", ""}, {"endpoint", "https://a.example"}}));
  EXPECT_EQ(c["mavrel-cloud"]["endpoint"], "https://c.example");
  EXPECT_EQ(c["ollama"]["apiKey"], "http://127.0.0.1:11434");
  EXPECT_EQ(c["OLLAMA"]["apiKey"], "http://other:11434");
  EXPECT_EQ(c["ollama2"]["apiKey"], "");
  EXPECT_TRUE(c["nulled"]["apiKey"].is_null());
  EXPECT_EQ(c["numeric"]["apiKey"], 5);
  EXPECT_EQ(c["none"], (json{{"endpoint", "x"}}));
  EXPECT_EQ(c["text"], "not an entry");
  // Layout: sorted keys, two spaces, shortest numbers with ".0", UTF-8 as is, no final newline.
  EXPECT_NE(stored.find("\"big\": 100.0"), std::string::npos);
  EXPECT_NE(stored.find("\"temperature\": 1.0"), std::string::npos);
  EXPECT_NE(stored.find("\"n\": 1,"), std::string::npos);
  EXPECT_NE(stored.find("Zoë"), std::string::npos);
  EXPECT_EQ(stored.rfind("{\n  \"llm\": {", 0), 0u);
  EXPECT_LT(stored.find("\"llm\""), stored.find("\"name\""));
  EXPECT_LT(stored.find("\"timestamp\""), stored.find("\"version\""));
  EXPECT_NE(stored.back(), '\n');

  // load_settings returns what was stored, not what was sent.
  auto loaded = call("load_settings", {{"vaultPath", v}});
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.value, json(stored));
}

TEST(Settings, OtherShapesAreStoredAsTheyAre) {
  mv::test::TempDir dir;
  std::string v = (dir / "vault").string();
  struct Case {
    const char* sent;
    const char* stored;
  } cases[] = {
      {"null", "null"},
      {R"({"llm": "x"})", "{\n  \"llm\": \"x\"\n}"},
      {R"({"llm": {"credentials": [{"apiKey": "k"}]}})",
       "{\n  \"llm\": {\n    \"credentials\": [\n      {\n        \"apiKey\": \"k\"\n      }\n    ]\n  }\n}"},
      {R"([1, "two"])", "[\n  1,\n  \"two\"\n]"},
  };
  for (const auto& k : cases) {
    auto a = call("save_settings", {{"settingsData", k.sent}, {"vaultPath", v}});
    ASSERT_TRUE(a.ok) << k.sent;
    EXPECT_EQ(mv::test::read_file(dir / "vault/_meta/settings.json"), k.stored) << k.sent;
  }
}

TEST(Settings, TextThatIsNotJsonWritesNothing) {
  mv::test::TempDir dir;
  for (const char* bad : {"", "{", "{\"a\":1} trailing"}) {
    std::string v = (dir / ("v" + std::to_string(std::string(bad).size()))).string();
    auto a = call("save_settings", {{"settingsData", bad}, {"vaultPath", v}});
    ASSERT_FALSE(a.ok) << bad;
    EXPECT_EQ(a.value["type"], "ParseError") << bad;
    EXPECT_TRUE(fs::is_directory(fs::path(v) / "_meta"));  // the folder comes first
    EXPECT_FALSE(fs::exists(fs::path(v) / "_meta/settings.json"));
  }
  // Nesting deeper than the reader allows is refused, not recursed into.
  std::string deep(100000, '[');
  auto a = call("save_settings", {{"settingsData", deep}, {"vaultPath", (dir / "deep").string()}});
  EXPECT_EQ(a.value["type"], "ParseError");
}

TEST(Settings, BadVaultPaths) {
  auto a = call("save_settings", {{"settingsData", "{}"}, {"vaultPath", "a/../b"}});
  EXPECT_EQ(a.value, error_json("ValidationError", "Vuvod path must not contain '..' components"));
  auto b = call("load_settings", {{"vaultPath", "../x"}});
  EXPECT_EQ(b.value, error_json("ValidationError", "Vuvod path must not contain '..' components"));
}

TEST(Settings, DefaultVaultFollowsTheDataFolder) {
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  auto a = call("save_settings", {{"settingsData", "{\"x\":1}"}, {"vaultPath", nullptr}});
  ASSERT_TRUE(a.ok) << a.value.dump();
  fs::path p = fs::path(data) / "com.torvexa.mavrel-vault/reports/_meta/settings.json";
  EXPECT_EQ(mv::test::read_file(p), "{\n  \"x\": 1\n}");
  auto b = call("load_settings", json::object());
  EXPECT_EQ(b.value, json("{\n  \"x\": 1\n}"));
  fs::remove_all(fs::path(data) / "com.torvexa.mavrel-vault");
}

TEST(Settings, RedactStoredFile) {
  mv::test::TempDir dir;
  fs::path root = dir / "vault";
  std::string compact = R"({"llm":{"credentials":{"groq":{"apiKey":""}}},"b":1})";
  dir.write("vault/_meta/settings.json", compact);
  EXPECT_EQ(*mv::library::redact_settings_api_keys(root), 0);
  EXPECT_EQ(mv::test::read_file(root / "_meta/settings.json"), compact);  // bytes kept

  dir.write("vault/_meta/settings.json",
            R"({"llm":{"credentials":{"groq":{"apiKey":"gsk"},"ollama":{"apiKey":"http://x"}}}})");
  EXPECT_EQ(*mv::library::redact_settings_api_keys(root), 1);
  EXPECT_EQ(mv::test::read_file(root / "_meta/settings.json"),
            "{\n  \"llm\": {\n    \"credentials\": {\n      \"groq\": {\n        \"apiKey\": \"\"\n      },\n"
            "      \"ollama\": {\n        \"apiKey\": \"http://x\"\n      }\n    }\n  }\n}");

  dir.write("vault/_meta/settings.json", "{broken");
  auto r = mv::library::redact_settings_api_keys(root);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), mv::core::ErrorKind::ParseError);
}

TEST(ExportFiles, WriteAndRead) {
  mv::test::TempDir dir;
  fs::path p = dir / "export.json";
  // A main-thread command: answered before the call returns (call() waits either way).
  auto a = call("write_export_file", {{"path", p.string()}, {"content", "{\n  \"long\": \"content here\"\n}"}});
  ASSERT_TRUE(a.ok) << a.value.dump();
  EXPECT_TRUE(a.value.is_null());
  a = call("write_export_file", {{"path", p.string()}, {"content", "{}"}});
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(mv::test::read_file(p), "{}");  // the old tail is gone

  fs::path empty = dir / "empty.html";
  ASSERT_TRUE(call("write_export_file", {{"path", empty.string()}, {"content", ""}}).ok);
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);

  auto missing = call("write_export_file", {{"path", (dir / "no/such/x.json").string()}, {"content", "x"}});
  EXPECT_EQ(missing.value, error_json("FileNotFound", "No such file or directory (os error 2)"));
  EXPECT_FALSE(fs::exists(dir / "no"));

  auto folder = call("write_export_file", {{"path", dir.path().string()}, {"content", "x"}});
  EXPECT_EQ(folder.value, error_json("FileReadError", "Is a directory (os error 21)"));

  auto args = call("write_export_file", {{"path", p.string()}});
  EXPECT_EQ(args.value,
            json("invalid args `content` for command `write_export_file`: command write_export_file missing "
                 "required key content"));

  // A byte-order mark stays at the start of what is read back.
  fs::path bom = dir.write("bom.json", "\xEF\xBB\xBF{}");
  auto read = call("read_export_file", {{"path", bom.string()}});
  EXPECT_EQ(read.value, json("\xEF\xBB\xBF{}"));
}

}  // namespace
