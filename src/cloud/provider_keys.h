#pragma once

#include <map>
#include <string>

#include "core/error.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::cloud {

// The page's provider API keys, kept in the credential store beside the cloud entries as
// "api_key_<provider id>"; they are never written to the vault.
inline constexpr const char* kProviderKeyPrefix = "api_key_";

// Provider ids whose keys the page keeps.
bool known_key_provider(const std::string& provider);

// The stored keys, provider id → key (providers without an entry are left out).
core::Result<std::map<std::string, std::string>> get_provider_api_keys(lib::ManagedState& state);
// Stores the key; an empty key removes the entry. UnknownProvider for another id.
core::Status set_provider_api_key(lib::ManagedState& state, const std::string& provider, const std::string& api_key);

}  // namespace mv::cloud
