/*
 * Provides two interchangeable stores for named secrets: one that talks to the desktop's Secret
 * Service through libsecret, and one that keeps them in a map. The first checks the connection
 * before each operation, so an unreachable service is reported differently from a failed read,
 * write or delete. It keeps only the service name and takes every value from the keyring anew. The
 * second guards its map and write counter with a mutex and can imitate the same failures.
 */
#include "platform/credential_store.h"

#include <libsecret/secret.h>

namespace mv::platform {

namespace {

const SecretSchema* schema() {
  // Matched by attributes only, so entries written by other tools under the same attributes
  // are found too.
  static const SecretSchema s = {"com.torvexa.mavrel-vault.Credential",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// Owns the GError that a libsecret call may set, so every return path frees it. Use a fresh holder
// for each call, since GLib expects the pointer to be null beforehand.
struct GErrorHolder {
  GError* e = nullptr;
  ~GErrorHolder() {
    if (e != nullptr) g_error_free(e);
  }
  std::string text() const { return e != nullptr && e->message != nullptr ? e->message : "unknown error"; }
};

class SecretServiceStore : public CredentialStore {
 public:
  explicit SecretServiceStore(std::string service) : service_(std::move(service)) {}

  core::Result<std::optional<std::string>> read(const std::string& entry) override {
    if (auto s = connect(); !s) return core::fail(s.error());
    GErrorHolder err;
    // The attributes are name and value pairs ended by a null pointer; their names must match
    // those in the schema. Write and remove use the same pairs, so all three address the same
    // item.
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &err.e, "service", service_.c_str(), "account",
                                               entry.c_str(), nullptr);
    // Checked before the value, because a null value alone also means that no such entry exists.
    if (err.e != nullptr)
      return core::fail(core::MavrelError::config("keyring read failed for " + entry + ": " + err.text()));
    if (value == nullptr) return std::optional<std::string>{};
    std::string out(value);
    // The returned string belongs to the caller and must go back through libsecret's own function,
    // which clears the memory before freeing it. Hence the copy above.
    secret_password_free(value);
    return std::optional<std::string>(std::move(out));
  }

  core::Status write(const std::string& entry, const std::string& value) override {
    if (auto s = connect(); !s) return s;
    GErrorHolder err;
    std::string label = "Mavrel Vuvod (" + entry + ")";
    // The label is only for display in keyring tools; lookups go by the attributes.
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &err.e,
                               "service", service_.c_str(), "account", entry.c_str(), nullptr);
    if (err.e != nullptr)
      return core::fail(core::MavrelError::config("keyring write failed for " + entry + ": " + err.text()));
    return {};
  }

  core::Status remove(const std::string& entry) override {
    if (auto s = connect(); !s) return s;
    GErrorHolder err;
    // The boolean result is ignored on purpose of the contract: false without an error means that
    // nothing matched, which counts as success.
    secret_password_clear_sync(schema(), nullptr, &err.e, "service", service_.c_str(), "account", entry.c_str(),
                               nullptr);
    if (err.e != nullptr)
      return core::fail(core::MavrelError::config("keyring delete failed for " + entry + ": " + err.text()));
    return {};
  }

 private:
  // Reaching the Secret Service at all; its failure is the "init" failure.
  core::Status connect() {
    GErrorHolder err;
    SecretService* svc = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &err.e);
    if (svc == nullptr) return core::fail(core::MavrelError::config("keyring init failed: " + err.text()));
    // The call hands over a reference, which is released at once because only reachability matters
    // here.
    g_object_unref(svc);
    return {};
  }

  std::string service_;
};

core::MavrelError init_error() { return core::MavrelError::config("keyring init failed: store unavailable"); }

}  // namespace

std::unique_ptr<CredentialStore> make_secret_service_store(std::string service) {
  return std::make_unique<SecretServiceStore>(std::move(service));
}

// The init failure is tested first, as in the real store, so it hides a read failure that is
// switched on too. The switches are plain public members that the mutex doesn't guard when they
// are set, so set them before other threads use the store.
core::Result<std::optional<std::string>> MemoryCredentialStore::read(const std::string& entry) {
  std::lock_guard lock(mu_);
  if (fail_init) return core::fail(init_error());
  if (fail_read) return core::fail(core::MavrelError::config("keyring read failed for " + entry + ": read refused"));
  auto it = entries_.find(entry);
  if (it == entries_.end()) return std::optional<std::string>{};
  return std::optional<std::string>(it->second);
}

core::Status MemoryCredentialStore::write(const std::string& entry, const std::string& value) {
  std::lock_guard lock(mu_);
  if (fail_init) return core::fail(init_error());
  if (fail_write && (*fail_write == "*" || *fail_write == entry)) {
    return core::fail(core::MavrelError::config("keyring write failed for " + entry + ": write refused"));
  }
  entries_[entry] = value;
  // Counts successful writes only, including those that store an unchanged value; refused writes
  // return earlier.
  ++writes_;
  return {};
}

core::Status MemoryCredentialStore::remove(const std::string& entry) {
  std::lock_guard lock(mu_);
  if (fail_init) return core::fail(init_error());
  // Erasing a missing key does nothing, which matches the rule that removing an absent entry
  // succeeds.
  entries_.erase(entry);
  return {};
}

// Returns a copy made under the lock, so a caller can inspect it while other threads go on
// writing.
std::map<std::string, std::string> MemoryCredentialStore::entries() const {
  std::lock_guard lock(mu_);
  return entries_;
}

// Ignores the failure switches and leaves the write count alone, so set-up data doesn't disturb
// what a test measures.
void MemoryCredentialStore::put(const std::string& entry, const std::string& value) {
  std::lock_guard lock(mu_);
  entries_[entry] = value;
}

std::size_t MemoryCredentialStore::writes() const {
  std::lock_guard lock(mu_);
  return writes_;
}

}  // namespace mv::platform
