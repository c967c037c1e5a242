#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "config/grants.h"
#include "shell/app_config.h"
#include "shell/permissions.h"
#include "shell/plugins.h"

namespace {

using mv::shell::is_granted;

constexpr const char* kPage = "app://localhost/index.html";

// What the page and its scripts call of the shell.
constexpr const char* kPageNeeds[] = {
    "dialog:open",     "dialog:save",
    "dialog:message",  "dialog:confirm",
    "event:listen",    "event:unlisten",
    "opener:open_url", "opener:reveal_item_in_dir",
    "shell:open",      "path:join",
    "app:version",     "process:restart",
    "updater:check",   "updater:download_and_install",
};

TEST(Grant, AdmitsEveryShellCommandThePageNeeds) {
  for (const char* cmd : kPageNeeds) EXPECT_TRUE(is_granted(cmd, "main", kPage)) << cmd;
}

TEST(Grant, RefusesWhatIsNotGranted) {
  for (const char* cmd : {"shell:execute", "shell:spawn", "shell:kill", "shell:stdin_write", "process:exit",
                          "window:set_title", "window:close", "window:set_size", "webview:set_webview_size",
                          "Dialog:open", "dialog:open ", "dialog:ope", "dialog", ":open", "fs:read_file"})
    EXPECT_FALSE(is_granted(cmd, "main", kPage)) << cmd;
  EXPECT_EQ(mv::shell::refusal_text("process:exit"), "Command process:exit not allowed by ACL");
}

TEST(Grant, HoldsOnlyForTheMainWindowsLocalPage) {
  EXPECT_TRUE(is_granted("window:title", "main", "app://localhost/"));
  EXPECT_FALSE(is_granted("window:title", "other", kPage));
  EXPECT_FALSE(is_granted("window:title", "main", "https://example.com/"));
  EXPECT_FALSE(is_granted("window:title", "main", "app://localhost.example.com/"));
  EXPECT_FALSE(is_granted("window:title", "main", ""));
}

TEST(Grant, EveryImplementedShellCommandIsGrantedAndRunningProgramsIsNot) {
  mv::shell::ShellCommands commands;
  mv::shell::register_core_commands(commands);
  mv::shell::register_opener_plugin(commands);
  mv::shell::register_dialog_plugin(commands);
  mv::shell::register_updater_plugin(commands, mv::shell::UpdaterSettings{});
  mv::shell::register_process_plugin(commands);
  mv::shell::register_runner_plugin(commands);
  for (const auto& [name, handler] : commands) EXPECT_TRUE(is_granted(name, "main", kPage)) << name;
  EXPECT_FALSE(commands.contains("shell:execute"));
  for (const char* cmd :
       {"dialog:open", "dialog:save", "dialog:message", "dialog:confirm", "event:listen", "event:unlisten",
        "opener:open_url", "opener:reveal_item_in_dir", "shell:open", "path:join", "app:version", "process:restart",
        "updater:check", "updater:download", "updater:install", "updater:download_and_install"})
    EXPECT_TRUE(commands.contains(cmd)) << cmd;
  EXPECT_EQ(mv::config::kGrantedCommands.size(), 102u);
}

TEST(Grant, OpenerScopeAllowsWebMailAndTelephoneOnly) {
  struct Case {
    const char* url;
    bool opener;
    bool runner;
  };
  const Case cases[] = {
      {"https://example.com/a?b", true, true},
      {"http://example.com", true, true},
      {"mailto:someone@example.com", true, true},
      {"tel:+31201234567", true, false},  // the runner wants a word character after "tel:"
      {"tel:0201234567", true, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"ftp://example.com", false, false},
      {"https://", true, false},
      {" https://example.com", false, false},
      {"app://localhost/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mv::shell::opener_may_open(c.url), c.opener) << c.url;
    EXPECT_EQ(mv::shell::runner_may_open(c.url), c.runner) << c.url;
  }
}

}  // namespace

TEST(Opener, OpensVaultFoldersAndDocumentsButNoProgramOrLauncher) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("mv-open-path-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Reports");
  auto make = [&](const char* name, fs::perms perms) {
    std::ofstream(dir / name) << "x";
    fs::permissions(dir / name, perms);
  };
  make("letter.pdf", fs::perms::owner_read | fs::perms::owner_write);
  make("run.sh", fs::perms::owner_all);
  make("tool.desktop", fs::perms::owner_read);
  make("TOOL.DESKTOP", fs::perms::owner_read);
  fs::create_symlink(dir / "run.sh", dir / "link-to-program");
  fs::create_directory_symlink(dir / "Reports", dir / "link-to-folder");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {(dir / "Reports").string(), true},
      {(dir / "letter.pdf").string(), true},
      {(dir / "link-to-folder").string(), true},
      {(dir / "run.sh").string(), false},
      {(dir / "tool.desktop").string(), false},
      {(dir / "TOOL.DESKTOP").string(), false},
      {(dir / "link-to-program").string(), false},
      {(dir / "pipe").string(), false},
      {(dir / "missing.pdf").string(), false},
      {"Reports/letter.pdf", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mv::shell::opener_may_open_path(c.path), c.allowed) << c.path;
  EXPECT_EQ(mv::shell::open_path_refusal("/v/run.sh"), "Not allowed to open: /v/run.sh");
  fs::remove_all(dir);
}
