#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "cloud/account_api.h"
#include "core/error.h"

namespace mv::lib {
class App;
class ManagedState;
}  // namespace mv::lib

namespace mv::cloud {

// Makes sure a cloud key that the service accepts is stored: checks the stored key with
// GET /api/me and registers anew when there is none or the service answers 401 or 404.
// Runs under one process-wide lock, so two callers never mix the entries of two
// registrations; the second re-reads the key the first has stored.
core::Result<MeResponse> register_cloud(lib::ManagedState& state);

// The start-up task: `register_cloud`, then the event "cloud-ready" (null payload), or the
// line "[cloud] first-launch registration failed: {error}" on standard error and the event
// "cloud-error" with the error's text.
using EventSink = std::function<void(const std::string& event, const nlohmann::json& payload)>;
void cloud_startup_registration(lib::ManagedState& state, const EventSink& emit);
void cloud_startup_registration(const lib::App& app);

// Starts `cloud_startup_registration` on the runtime and returns at once. The last step of
// the start-up hook.
void spawn_cloud_startup_registration(const lib::App& app);

}  // namespace mv::cloud
