/*
 * Keeps the page's provider keys in the credential store, one entry per provider. Reading walks a
 * fixed provider list rather than the store's contents, and writing accepts just the ids on that
 * list, so an id added there is covered by both.
 */
#include "cloud/provider_keys.h"

#include "cloud/credentials.h"
#include "lib/app.h"

namespace mv::cloud {

namespace {
constexpr const char* kProviders[] = {"anthropic", "groq", "ollama", "mavrel-cloud"};
}

bool known_key_provider(const std::string& provider) {
  for (const char* p : kProviders) {
    if (provider == p) return true;
  }
  return false;
}

core::Result<std::map<std::string, std::string>> get_provider_api_keys(lib::ManagedState& state) {
  auto store = credential_store(state);
  std::map<std::string, std::string> keys;
  for (const char* p : kProviders) {
    auto v = store->read(kProviderKeyPrefix + std::string(p));
    // One failed read fails the whole call, so a caller does not get a map that silently lacks a
    // stored key.
    if (!v) return core::fail(v.error());
    if (*v) keys[p] = std::move(**v);
  }
  return keys;
}

core::Status set_provider_api_key(lib::ManagedState& state, const std::string& provider, const std::string& api_key) {
  // Checked before the entry name is built, so an unknown id reaches no entry; "groq" leads to
  // "api_key_groq".
  if (!known_key_provider(provider)) return core::fail(core::MavrelError::unknown_provider(provider));
  auto store = credential_store(state);
  const std::string entry = kProviderKeyPrefix + provider;
  if (api_key.empty()) return store->remove(entry);
  return store->write(entry, api_key);
}

}  // namespace mv::cloud
