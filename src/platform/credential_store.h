#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/error.h"

namespace mv::platform {

// Named secrets in the system's credential store, all under one service name. Calls block
// (the store may ask the user to unlock it): never call them on the GTK main thread.
//
// Errors are ConfigError with the store's own text inside: "keyring init failed: {error}"
// when the store cannot be reached, "keyring read failed for {name}: {error}",
// "keyring write failed for {name}: {error}", "keyring delete failed for {name}: {error}".
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The stored text (an empty text included), or none when there is no such entry.
  virtual core::Result<std::optional<std::string>> read(const std::string& entry) = 0;
  // Creates or replaces the entry.
  virtual core::Status write(const std::string& entry, const std::string& value) = 0;
  // Removes the entry; a missing entry is not an error.
  virtual core::Status remove(const std::string& entry) = 0;
};

// The Secret Service (libsecret): one item per entry, with the attributes `service` and
// `account` = entry name, stored in the default collection. There is no clear-text fallback:
// without a Secret Service every call fails.
std::unique_ptr<CredentialStore> make_secret_service_store(std::string service);

// An in-memory store for tests; each kind of failure can be switched on.
class MemoryCredentialStore : public CredentialStore {
 public:
  core::Result<std::optional<std::string>> read(const std::string& entry) override;
  core::Status write(const std::string& entry, const std::string& value) override;
  core::Status remove(const std::string& entry) override;

  // Direct access for test set-up and checks.
  std::map<std::string, std::string> entries() const;
  void put(const std::string& entry, const std::string& value);
  std::size_t writes() const;

  bool fail_init = false;
  bool fail_read = false;
  // Writes of this entry fail ("*" = every entry).
  std::optional<std::string> fail_write;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::string> entries_;
  std::size_t writes_ = 0;
};

}  // namespace mv::platform
