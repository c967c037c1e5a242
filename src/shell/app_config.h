#pragma once

#include <expected>
#include <string>
#include <vector>

#include "config/window.h"
#include "shell/asset_table.h"

// The compiled configuration as the running shell holds it: identity, the main window, the
// page's assets and policy, the updater's settings. Built once before the event loop starts.
namespace mv::shell {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string platform;
  std::string install_mode;
  std::vector<std::string> install_command;  // the package's path is added as the last argument
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  config::WindowSettings window;
  AssetTable assets;
  std::string content_security_policy;  // as sent with HTML documents
  UpdaterSettings updater;
};

// Builds the record from the compiled settings; fails when a setting is unusable (an updater
// endpoint that is not HTTPS).
std::expected<AppConfig, std::string> build_config(const AssetTable& assets);

// Runs `build_config` on a thread of its own ("config") with an 8 MiB stack while the calling
// thread waits. Fails with "unable to create thread with 8MiB stack" when that thread cannot be
// made, or with the build's own error.
struct ConfigThreadError {
  bool thread_failed = false;
  std::string message;
};
std::expected<AppConfig, ConfigThreadError> build_config_on_thread(const AssetTable& assets);

inline constexpr std::size_t kConfigThreadStack = std::size_t{8} * 1024 * 1024;

}  // namespace mv::shell
