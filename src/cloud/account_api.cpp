/*
 * Talks to the cloud account service over HTTP and turns its JSON replies into typed records.
 * cloud_api_client comes first: it settles the base address and hands out the shared HTTP client,
 * and the CloudApi it returns is what send_account_call needs. The raw response then goes to the
 * reader for that endpoint; these readers all end in read_reply, which uses the record specs to
 * parse and builds the errors. fetch_cloud_account runs the send and read steps in one call.
 */
#include "cloud/account_api.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/redaction.h"
#include "core/text.h"
#include "lib/app.h"
#include "modules/llm/json_read.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"

namespace mv::cloud {

namespace {

// The HTTP client shared by the account calls, kept in the managed state. It is created on first
// need, and mu must be held to read or set it.
struct AccountClient {
  std::mutex mu;
  std::shared_ptr<platform::HttpClient> client;
};

// Every member of an account reply is required.
template <class T>
core::Result<T> read_reply(const platform::HttpResponse& reply, std::string_view label, std::string_view key) {
  const std::string& body = llm::body_text(reply);
  // Both error paths below quote the body, so it is cleaned once here: first the general
  // redaction, then the very key this call was made with.
  std::string shown = llm::mask_secret(core::redact_secrets(body), key);
  // The status is checked before parsing, so an error body is reported as an API error with its
  // status and not as a malformed T.
  if (!reply.ok()) {
    std::string message(label);
    message.append(": ").append(shown);
    return core::fail(core::MavrelError::api("MavrelCloud", reply.status, std::move(message)));
  }
  auto r = llm::json_read::reply<T>(body);
  // The parser's own text is masked too, as it goes into the same message. For the label "me" that
  // reads "cloud me response parse error: ... Body: ...".
  if (!r)
    return core::fail(core::MavrelError::parse("cloud " + std::string(label) + " response parse error: " +
                                               llm::mask_secret(r.error(), key) + ". Body: " + shown));
  return std::move(*r);
}

}  // namespace

const core::Record<MeResponse>& MeResponse::record_spec() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. Initialisation of a local static is thread-safe. The other three specs work the same
  // way.
  static const auto spec = core::Record<MeResponse>("MeResponse")
                               .required("install_id", &MeResponse::install_id)
                               .required("spend_display_eur", &MeResponse::spend_display_eur)
                               .required("max_display_eur", &MeResponse::max_display_eur)
                               .required("balance_display_eur", &MeResponse::balance_display_eur)
                               .required("currency", &MeResponse::currency)
                               .required("markup_multiplier", &MeResponse::markup_multiplier)
                               .required("default_model", &MeResponse::default_model)
                               .required("low_balance", &MeResponse::low_balance)
                               .required("out_of_credit", &MeResponse::out_of_credit)
                               .json_object_only();
  return spec;
}

const core::Record<RegisterResponse>& RegisterResponse::record_spec() {
  static const auto spec = core::Record<RegisterResponse>("RegisterResponse")
                               .required("install_id", &RegisterResponse::install_id)
                               .required("litellm_key", &RegisterResponse::litellm_key)
                               .required("proxy_base_url", &RegisterResponse::proxy_base_url)
                               .required("default_model", &RegisterResponse::default_model)
                               .json_object_only();
  return spec;
}

const core::Record<CheckoutResponse>& CheckoutResponse::record_spec() {
  static const auto spec = core::Record<CheckoutResponse>("CheckoutResponse")
                               .required("checkout_url", &CheckoutResponse::checkout_url)
                               .required("session_id", &CheckoutResponse::session_id)
                               .json_object_only();
  return spec;
}

const core::Record<PortalResponse>& PortalResponse::record_spec() {
  static const auto spec = core::Record<PortalResponse>("PortalResponse")
                               .required("portal_url", &PortalResponse::portal_url)
                               .json_object_only();
  return spec;
}

CloudApi cloud_api_client(lib::ManagedState& state) {
  CloudApi api;
  const char* env = std::getenv("MAVREL_SIDECAR_BASE");
  // A value that is not valid UTF-8 is passed over, and the configured service address is used.
  if (env != nullptr && core::is_valid_utf8(env)) {
    api.base = env;
  } else {
    api.base = state.get<llm::ServiceAddresses>().cloud_account;
  }
  auto& slot = state.get<AccountClient>();
  // Held over both the check and the creation, so two first callers at once cannot each create a
  // client.
  std::lock_guard lock(slot.mu);
  if (!slot.client) {
    auto c = platform::HttpClient::create({.name = "cloud account", .total_timeout = std::chrono::seconds(30)});
    // Second attempt with no total timeout given, made only when the client with the 30 second
    // limit could not be created.
    if (!c) c = platform::HttpClient::create({.name = "cloud account"});
    // When both attempts fail the slot stays empty: this caller gets a CloudApi with a null
    // client, and the next call tries again.
    if (c) slot.client = *c;
  }
  api.client = slot.client;
  return api;
}

core::Result<platform::HttpResponse> send_account_call(const CloudApi& api, const std::string& method,
                                                       const std::string& path, const std::optional<std::string>& key,
                                                       const std::optional<std::string>& json_body) {
  // A failed client creation surfaces here, as a network error on the first send.
  if (!api.client) return core::fail(core::MavrelError::network("Failed to create HTTP client"));
  // Base and path are joined as they stand, so the path has to bring its leading slash, as
  // "/api/me" does.
  platform::HttpRequest req{.method = method, .url = api.base + path};
  if (key) req.headers.push_back({"Authorization", "Bearer " + *key});
  if (json_body) {
    req.headers.push_back({"Content-Type", "application/json"});
    req.body = *json_body;
  }
  // The reply's status is not examined here; that is left to the read functions.
  return api.client->send(req);
}

core::Result<MeResponse> read_me_reply(const platform::HttpResponse& reply, std::string_view key) {
  return read_reply<MeResponse>(reply, "me", key);
}

// Takes no key, since this reply is what delivers one, in litellm_key.
core::Result<RegisterResponse> read_register_reply(const platform::HttpResponse& reply) {
  return read_reply<RegisterResponse>(reply, "register", "");
}

core::Result<CheckoutResponse> read_checkout_reply(const platform::HttpResponse& reply, std::string_view key) {
  return read_reply<CheckoutResponse>(reply, "checkout/topup", key);
}

core::Result<PortalResponse> read_portal_reply(const platform::HttpResponse& reply, std::string_view key) {
  return read_reply<PortalResponse>(reply, "portal", key);
}

// An error from the send is passed on unchanged; status and parse errors come from read_me_reply.
// The key serves twice, as the bearer token and as the text to mask should the reply echo it.
core::Result<MeResponse> fetch_cloud_account(const CloudApi& api, const std::string& key) {
  auto reply = send_account_call(api, "GET", "/api/me", key, std::nullopt);
  if (!reply) return core::fail(reply.error());
  return read_me_reply(*reply, key);
}

}  // namespace mv::cloud
