/*
 * Gathers the compiled settings into one `AppConfig`, directly or on a short-lived thread with a
 * larger stack. The threaded form passes a `Job` from its own stack to the new thread, which
 * stores the build's result there; joining the thread before reading makes this sharing work
 * without a lock.
 */
#include "shell/app_config.h"

#include <pthread.h>

#include <optional>

#include "config/identity.h"
#include "config/updater.h"

namespace mv::shell {

std::expected<AppConfig, std::string> build_config(const AssetTable& assets) {
  AppConfig c{
      .product_name = std::string(config::kProductName),
      .version = std::string(config::kVersion),
      .identifier = std::string(config::kIdentifier),
      .window = config::kMainWindow,
      .assets = assets,
      .content_security_policy = content_security_policy(assets.script_hashes),
      .updater = {},
  };
  for (auto e : config::kUpdaterEndpoints) {
    // The match is case-sensitive, and one failing endpoint rejects the whole configuration.
    if (!e.starts_with("https://"))
      return std::unexpected("the updater endpoint " + std::string(e) + " is not an HTTPS address");
    c.updater.endpoints.emplace_back(e);
  }
  c.updater.pubkey = std::string(config::kUpdaterPubkey);
  c.updater.platform = std::string(config::kUpdaterPlatform);
  c.updater.install_mode = std::string(config::kUpdaterInstallMode);
  for (auto a : config::kUpdaterInstallCommand) c.updater.install_command.emplace_back(a);
  return c;
}

namespace {

struct Job {
  const AssetTable* assets;
  // Empty until the thread has stored something; the inner expected then holds the configuration
  // or the build's error.
  std::optional<std::expected<AppConfig, std::string>> result;
};

void* config_thread(void* arg) {
  auto* job = static_cast<Job*>(arg);
  pthread_setname_np(pthread_self(), "config");
  job->result.emplace(build_config(*job->assets));
  return nullptr;
}

}  // namespace

std::expected<AppConfig, ConfigThreadError> build_config_on_thread(const AssetTable& assets) {
  Job job{&assets, std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  bool made = pthread_attr_init(&attr) == 0;
  if (made) {
    made = pthread_attr_setstacksize(&attr, kConfigThreadStack) == 0 &&
           pthread_create(&thread, &attr, &config_thread, &job) == 0;
    // The attributes are needed only while creating the thread, so they are released whether or
    // not that succeeded.
    pthread_attr_destroy(&attr);
  }
  if (!made) return std::unexpected(ConfigThreadError{true, "unable to create thread with 8MiB stack"});
  // `job` lives in this frame, so the function must not return before the thread has ended.
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result)
    return std::unexpected(ConfigThreadError{false, job.result ? job.result->error() : "no configuration"});
  return std::move(**job.result);
}

}  // namespace mv::shell
