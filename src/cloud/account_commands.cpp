/*
 * Answers the account commands by taking the cloud key, calling the account API with it and
 * reading the reply into its type. Status and credential calls use the cached key, while top-up
 * and portal read the key from the store. A missing key ends status, top-up and portal with the
 * config error "not_registered", but for the credential calls it is an ordinary empty answer.
 */
#include "cloud/account_commands.h"

#include <nlohmann/json.hpp>

#include "cloud/credentials.h"
#include "lib/app.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"

namespace mv::cloud {

namespace {

// Reads the store itself, not the key cache, and turns a missing entry into an error, so a caller
// that gets a value has a key to send.
core::Result<std::string> stored_key(lib::ManagedState& state) {
  auto key = cloud_store_read(state, kEntryCloudKey);
  if (!key) return core::fail(key.error());
  if (!*key) return core::fail(core::MavrelError::config(kNotRegistered));
  return std::move(**key);
}

}  // namespace

core::Result<MeResponse> cloud_status(lib::ManagedState& state) {
  auto key = cached_cloud_key(state);
  if (!key) return core::fail(key.error());
  if (!*key) return core::fail(core::MavrelError::config(kNotRegistered));
  return fetch_cloud_account(cloud_api_client(state), **key);
}

core::Result<CheckoutResponse> cloud_create_topup(lib::ManagedState& state, std::uint32_t pack) {
  auto key = stored_key(state);
  if (!key) return core::fail(key.error());
  // The pack number is unsigned, so its text is digits alone and needs no escaping in the query:
  // pack 3 gives "?pack=3".
  auto reply = send_account_call(cloud_api_client(state), "POST", "/api/checkout/topup?pack=" + std::to_string(pack),
                                 *key, std::nullopt);
  if (!reply) return core::fail(reply.error());
  return read_checkout_reply(*reply, *key);
}

core::Result<PortalResponse> cloud_open_portal(lib::ManagedState& state) {
  auto key = stored_key(state);
  if (!key) return core::fail(key.error());
  auto reply = send_account_call(cloud_api_client(state), "GET", "/api/portal", *key, std::nullopt);
  if (!reply) return core::fail(reply.error());
  return read_portal_reply(*reply, *key);
}

const core::Record<CloudCredential>& CloudCredential::record_spec() {
  static const auto spec = core::Record<CloudCredential>("CloudCredential")
                               .required("apiKey", &CloudCredential::api_key)
                               .required("endpoint", &CloudCredential::endpoint);
  return spec;
}

core::Result<std::optional<CloudCredential>> cloud_credential(lib::ManagedState& state) {
  auto key = cached_cloud_key(state);
  if (!key) return core::fail(key.error());
  if (!*key) return std::optional<CloudCredential>();
  auto base = cloud_store_read(state, kEntryProxyBase);
  if (!base) return core::fail(base.error());
  std::string proxy = *base ? **base : state.get<llm::ServiceAddresses>().cloud_proxy;
  // Trailing slashes are cut before "/v1" goes on, so a base ending in "/" still gives a single
  // slash.
  return CloudCredential{**key, std::string(llm::trim_trailing_slashes(proxy)) + "/v1"};
}

core::Result<nlohmann::ordered_json> cloud_get_credential(lib::ManagedState& state) {
  auto credential = cloud_credential(state);
  if (!credential) return core::fail(credential.error());
  // No key is a success whose value is JSON null, which a caller can tell apart from a failed
  // store read.
  if (!*credential) return nlohmann::ordered_json(nullptr);
  return core::to_json_value(**credential);
}

core::Result<std::optional<std::string>> cloud_install_id(lib::ManagedState& state) {
  return cloud_store_read(state, kEntryInstallId);
}

}  // namespace mv::cloud
