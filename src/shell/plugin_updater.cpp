#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/plugins.h"
#include "shell/shell.h"
#include "updater/updater.h"

namespace mv::shell {

namespace {

// What the page's last check offered and the last download that passed verification. The
// page checks, then downloads and installs what that check offered. The verified package is a
// file in its own private folder, removed when it is replaced or the program ends uninstalled.
struct UpdaterState {
  std::mutex mu;
  std::optional<updater::Update> offered;
  std::shared_ptr<updater::PackageFile> verified;  // the offered update's package
};

updater::Settings settings_for(const Shell& shell, const UpdaterSettings& s) {
  return updater::Settings{.endpoints = s.endpoints,
                           .pubkey = s.pubkey,
                           .platform = s.platform,
                           .current_version = shell.config().version,
                           .install_command = s.install_command};
}

// Runs `work` on a thread of its own (the network must not stall the window) and answers on
// the main thread.
template <class Work>
void off_main(ShellReply reply, Work work) {
  std::thread([reply = std::move(reply), work = std::move(work)]() mutable {
    auto [ok, value] = work();
    Shell::post_to_main([reply = std::move(reply), ok, value = std::move(value)] { reply(ok, value); });
  }).detach();
}

// Reports each received piece against the total, as "updater-download-progress".
updater::ChunkFn progress_to(Shell& shell) {
  return [&shell](std::size_t chunk, std::optional<std::uint64_t> total) {
    shell.emit("updater-download-progress",
               {{"chunkLength", chunk}, {"contentLength", total ? nlohmann::json(*total) : nlohmann::json(nullptr)}});
  };
}

std::optional<updater::Update> offered(UpdaterState& state) {
  std::lock_guard lock(state.mu);
  return state.offered;
}

constexpr const char* kNothingOffered = "there is no update to download; check for one first";

}  // namespace

void register_updater_plugin(ShellCommands& commands, const UpdaterSettings& settings) {
  auto state = std::make_shared<UpdaterState>();

  commands["updater:check"] = [state, settings](Shell& shell, const nlohmann::json&, ShellReply reply) {
    off_main(std::move(reply), [state, s = settings_for(shell, settings)]() -> std::pair<bool, nlohmann::json> {
      auto update = updater::check(s);
      if (!update) return {false, update.error()};
      std::lock_guard lock(state->mu);
      if (state->offered && (!*update || (*update)->url != state->offered->url)) state->verified.reset();
      state->offered = *update;
      return {true, *update ? updater::to_json(**update) : nlohmann::json(nullptr)};
    });
  };

  commands["updater:download"] = [state, settings](Shell& shell, const nlohmann::json&, ShellReply reply) {
    auto update = offered(*state);
    if (!update) return reply(false, kNothingOffered);
    off_main(std::move(reply),
             [state, &shell, update = *update, s = settings_for(shell, settings)]() -> std::pair<bool, nlohmann::json> {
               auto package = updater::download(s, update, progress_to(shell));
               if (!package) return {false, package.error()};
               auto verified = std::make_shared<updater::PackageFile>(std::move(*package));
               std::lock_guard lock(state->mu);
               // A check in the meantime may have offered another update.
               if (state->offered && state->offered->url == update.url) state->verified = std::move(verified);
               return {true, nullptr};
             });
  };

  // Installing ends the program with code 0 once the installer has started; the page gets
  // no answer then.
  commands["updater:install"] = [state, settings](Shell& shell, const nlohmann::json&, const ShellReply& reply) {
    std::shared_ptr<updater::PackageFile> package;
    {
      std::lock_guard lock(state->mu);
      if (state->offered) package = state->verified;
    }
    if (!package) return reply(false, "there is no verified update to install; download it first");
    auto started = updater::install(settings_for(shell, settings), *package);
    if (!started) return reply(false, started.error());
    shell.quit(0);
  };

  commands["updater:download_and_install"] = [state, settings](Shell& shell, const nlohmann::json&, ShellReply reply) {
    auto update = offered(*state);
    if (!update) return reply(false, kNothingOffered);
    auto s = settings_for(shell, settings);
    std::thread([&shell, update = *update, s, reply = std::move(reply)]() mutable {
      auto started = updater::download_and_install(s, update, progress_to(shell));
      Shell::post_to_main([&shell, started, reply = std::move(reply)] {
        if (started)
          shell.quit(0);
        else
          reply(false, started.error());
      });
    }).detach();
  };
}

}  // namespace mv::shell
