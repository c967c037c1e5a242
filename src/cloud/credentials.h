#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "core/error.h"
#include "platform/credential_store.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::cloud {

// Service name of every credential of the program: the identifier followed by ".cloud".
inline constexpr const char* kCredentialService = "com.torvexa.mavrel-vault.cloud";

// Entries of the cloud account.
inline constexpr const char* kEntryCloudKey = "litellm_key";
inline constexpr const char* kEntryPreviousKey = "litellm_key_previous";
inline constexpr const char* kEntryInstallId = "install_id";
inline constexpr const char* kEntryProxyBase = "proxy_base_url";
// The token of the hosted-prompt listing, when it is not given by MAVREL_PROMPTS_TOKEN.
inline constexpr const char* kEntryPromptsToken = "prompts_token";

// The process's credential store: the Secret Service, built on first use. A test puts its
// own store here before the first use.
class CredentialStoreSlot {
 public:
  std::shared_ptr<platform::CredentialStore> get();
  void set(std::shared_ptr<platform::CredentialStore> store);

 private:
  std::mutex mu_;
  std::shared_ptr<platform::CredentialStore> store_;
};

std::shared_ptr<platform::CredentialStore> credential_store(lib::ManagedState& state);

// An entry of the store: its text, none when missing, or ConfigError.
core::Result<std::optional<std::string>> cloud_store_read(lib::ManagedState& state, const std::string& entry);
core::Status cloud_store_write(lib::ManagedState& state, const std::string& entry, const std::string& value);

// The cloud key, from memory once it has been found in the store. While none is stored,
// every call reads the store again.
core::Result<std::optional<std::string>> cached_cloud_key(lib::ManagedState& state);
// Replaces the cached key (registration).
void cache_cloud_key(lib::ManagedState& state, const std::string& key);

}  // namespace mv::cloud
