/*
 * Gives the cloud code one shared credential store and keeps the cloud key in memory once it is
 * known. Reads and writes go through the slot's store, while the cache sits in the managed state
 * behind its own reader-writer lock. A write to the store does not touch the cache, so code that
 * replaces the key must also call cache_cloud_key.
 */
#include "cloud/credentials.h"

#include "lib/app.h"

namespace mv::cloud {

namespace {

struct KeyCache {
  std::shared_mutex mu;
  std::optional<std::string> key;
};

}  // namespace

std::shared_ptr<platform::CredentialStore> CredentialStoreSlot::get() {
  std::lock_guard lock(mu_);
  // The lock is held while the store is built, so callers arriving together get the same one.
  if (!store_) store_ = platform::make_secret_service_store(kCredentialService);
  return store_;
}

void CredentialStoreSlot::set(std::shared_ptr<platform::CredentialStore> store) {
  std::lock_guard lock(mu_);
  store_ = std::move(store);
}

std::shared_ptr<platform::CredentialStore> credential_store(lib::ManagedState& state) {
  return state.get<CredentialStoreSlot>().get();
}

core::Result<std::optional<std::string>> cloud_store_read(lib::ManagedState& state, const std::string& entry) {
  return credential_store(state)->read(entry);
}

core::Status cloud_store_write(lib::ManagedState& state, const std::string& entry, const std::string& value) {
  return credential_store(state)->write(entry, value);
}

core::Result<std::optional<std::string>> cached_cloud_key(lib::ManagedState& state) {
  auto& cache = state.get<KeyCache>();
  {
    std::shared_lock lock(cache.mu);
    if (cache.key) return cache.key;
  }
  auto stored = cloud_store_read(state, kEntryCloudKey);
  if (!stored || !*stored) return stored;
  // The shared lock was released above: a thread that waits for the exclusive lock while still
  // holding the shared one would block itself.
  std::unique_lock lock(cache.mu);
  cache.key = **stored;
  return stored;
}

void cache_cloud_key(lib::ManagedState& state, const std::string& key) {
  auto& cache = state.get<KeyCache>();
  std::unique_lock lock(cache.mu);
  cache.key = key;
}

}  // namespace mv::cloud
