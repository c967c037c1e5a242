#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/record.h"
#include "platform/http_client.h"

namespace mv::lib {
class ManagedState;
}

namespace mv::cloud {

// GET /api/me: the state of the installation's account.
struct MeResponse {
  std::string install_id;
  double spend_display_eur = 0;
  double max_display_eur = 0;
  double balance_display_eur = 0;
  std::string currency;
  double markup_multiplier = 0;
  std::string default_model;
  bool low_balance = false;
  bool out_of_credit = false;
  static const core::Record<MeResponse>& record_spec();
};

// POST /api/register.
struct RegisterResponse {
  std::string install_id;
  std::string litellm_key;
  std::string proxy_base_url;
  std::string default_model;
  static const core::Record<RegisterResponse>& record_spec();
};

// POST /api/checkout/topup?pack=N.
struct CheckoutResponse {
  std::string checkout_url;
  std::string session_id;
  static const core::Record<CheckoutResponse>& record_spec();
};

// GET /api/portal.
struct PortalResponse {
  std::string portal_url;
  static const core::Record<PortalResponse>& record_spec();
};

// The account API's base and the one client of all account calls (30 seconds per request).
struct CloudApi {
  std::string base;
  std::shared_ptr<platform::HttpClient> client;
};

// The base is MAVREL_SIDECAR_BASE when that is set and valid UTF-8 (taken exactly as given),
// else the built-in account base. Never fails: a client that cannot be built with its
// time-out is replaced by one without.
CloudApi cloud_api_client(lib::ManagedState& state);

// One account call: method, base + path (nothing added or removed), "Bearer <key>" when a key
// is given, the JSON body when given. The reply is read by `read_cloud_reply`.
core::Result<platform::HttpResponse> send_account_call(const CloudApi& api, const std::string& method,
                                                       const std::string& path, const std::optional<std::string>& key,
                                                       const std::optional<std::string>& json_body);

// A reply of the call named by `label` ("me", "register", "checkout/topup", "portal") read
// as its type: ApiError "MavrelCloud" with "{label}: {redacted body}" for a status outside
// 200-299, ParseError "cloud {label} response parse error: {error}. Body: {redacted body}".
// `key` (the credential sent) is masked in both.
core::Result<MeResponse> read_me_reply(const platform::HttpResponse& reply, std::string_view key);
core::Result<RegisterResponse> read_register_reply(const platform::HttpResponse& reply);
core::Result<CheckoutResponse> read_checkout_reply(const platform::HttpResponse& reply, std::string_view key);
core::Result<PortalResponse> read_portal_reply(const platform::HttpResponse& reply, std::string_view key);

// GET /api/me with the key.
core::Result<MeResponse> fetch_cloud_account(const CloudApi& api, const std::string& key);

}  // namespace mv::cloud
