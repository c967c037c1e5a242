/*
 * Gets the installation a cloud key that works and reports the outcome at start-up. register_cloud
 * tries the key it has against the account API and turns to register_anew when there is none or it
 * is refused. register_anew saves the old key, asks for a new one and stores the reply's entries
 * before it fetches the account with the new key. The start-up functions wrap this: they turn the
 * result into an event, supply the app's event sender and run the whole as a background task.
 */
#include "cloud/registration.h"

#include <iostream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "cloud/credentials.h"
#include "lib/app.h"
#include "lib/command_events.h"
#include "lib/runtime.h"

namespace mv::cloud {

namespace {

struct RegistrationLock {
  std::mutex mu;
};

core::Result<MeResponse> register_anew(lib::ManagedState& state, const CloudApi& api) {
  auto old_key = cloud_store_read(state, kEntryCloudKey);
  if (!old_key) return core::fail(old_key.error());
  if (*old_key) (void)cloud_store_write(state, kEntryPreviousKey, **old_key);  // best effort

  auto reply = send_account_call(api, "POST", "/api/register", std::nullopt, std::string("{}"));
  if (!reply) return core::fail(reply.error());
  auto reg = read_register_reply(*reply);
  if (!reg) return core::fail(reg.error());

  // The store comes before the cache, so a failed write leaves the cached key as it was.
  if (auto w = cloud_store_write(state, kEntryCloudKey, reg->litellm_key); !w) return core::fail(w.error());
  cache_cloud_key(state, reg->litellm_key);
  if (auto w = cloud_store_write(state, kEntryInstallId, reg->install_id); !w) return core::fail(w.error());
  if (auto w = cloud_store_write(state, kEntryProxyBase, reg->proxy_base_url); !w) return core::fail(w.error());
  return fetch_cloud_account(api, reg->litellm_key);
}

}  // namespace

core::Result<MeResponse> register_cloud(lib::ManagedState& state) {
  std::lock_guard lock(state.get<RegistrationLock>().mu);
  CloudApi api = cloud_api_client(state);
  auto key = cached_cloud_key(state);
  if (!key) return core::fail(key.error());
  if (*key) {
    auto me = fetch_cloud_account(api, **key);
    if (me) return me;
    const auto& e = me.error();
    // Other failures, such as no network or status 500, do not show that the key is refused, so it
    // is kept and the error returned.
    if (!(e.kind() == core::ErrorKind::ApiError && (e.status() == 401 || e.status() == 404))) return me;
  }
  return register_anew(state, api);
}

void cloud_startup_registration(lib::ManagedState& state, const EventSink& emit) {
  auto r = register_cloud(state);
  if (r) {
    emit(std::string(lib::kCloudReady.name), nullptr);
    return;
  }
  std::string text = core::describe_error(r.error());
  std::cerr << "[cloud] first-launch registration failed: " << text << '\n';
  emit(std::string(lib::kCloudError.name), lib::event_payload(text));
}

void cloud_startup_registration(const lib::App& app) {
  // The sink is used only during this call, so a reference to app is enough.
  cloud_startup_registration(app.state(), [&app](const std::string& event, const nlohmann::json& payload) {
    try {
      app.emit(event, payload);
    } catch (...) {  // NOLINT(bugprone-empty-catch): a failure to send the event is ignored
    }
  });
}

void spawn_cloud_startup_registration(const lib::App& app) {
  // app is captured by copy because the task can outlive this call and the caller's reference.
  app.runtime().spawn([app] { cloud_startup_registration(app); });
}

}  // namespace mv::cloud
