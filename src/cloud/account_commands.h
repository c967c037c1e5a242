#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "cloud/account_api.h"
#include "core/error.h"

namespace mv::lib {
class ManagedState;
}

// What the cloud account commands do, below their command declarations.
namespace mv::cloud {

inline constexpr const char* kNotRegistered = "not_registered";

// The account state with the cached key; "not_registered" without one. Never registers.
core::Result<MeResponse> cloud_status(lib::ManagedState& state);
// A checkout for credit pack `pack`, with the stored key.
core::Result<CheckoutResponse> cloud_create_topup(lib::ManagedState& state, std::uint32_t pack);
// The billing portal, with the stored key.
core::Result<PortalResponse> cloud_open_portal(lib::ManagedState& state);
// The key and endpoint of the cloud model profile.
struct CloudCredential {
  std::string api_key;
  std::string endpoint;
  static const core::Record<CloudCredential>& record_spec();
};
// The cloud model profile's credential, or none before registration.
core::Result<std::optional<CloudCredential>> cloud_credential(lib::ManagedState& state);
// {"apiKey", "endpoint"} for the cloud model profile, or null before registration.
core::Result<nlohmann::ordered_json> cloud_get_credential(lib::ManagedState& state);
// The stored installation id, or none.
core::Result<std::optional<std::string>> cloud_install_id(lib::ManagedState& state);

}  // namespace mv::cloud
