#include "cloud/account_api.h"

#include <cstdlib>
#include <functional>

#include <nlohmann/json.hpp>

#include "cloud/redaction.h"
#include "lib/app.h"
#include "modules/llm/json_read.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"

namespace mv::cloud {

namespace jr = llm::json_read;
using nlohmann::json;

namespace {

struct AccountClient {
  std::mutex mu;
  std::shared_ptr<platform::HttpClient> client;
};

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 0x2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n;
  }
  return true;
}

template <class T>
using Reader = std::function<std::expected<T, std::string>(const json&)>;

template <class T>
core::Result<T> read_reply(const platform::HttpResponse& reply, std::string_view label, std::string_view key,
                           const Reader<T>& read) {
  const std::string& body = llm::body_text(reply);
  std::string shown = llm::mask_secret(redact_secrets(body), key);
  if (!reply.ok()) return core::fail(core::MavrelError::api("MavrelCloud", reply.status, std::string(label) + ": " + shown));
  auto fail_parse = [&](const std::string& why) {
    return core::fail(core::MavrelError::parse("cloud " + std::string(label) + " response parse error: " +
                                               llm::mask_secret(why, key) + ". Body: " + shown));
  };
  auto v = jr::parse(body);
  if (!v) return fail_parse(v.error());
  auto r = read(*v);
  if (!r) return fail_parse(r.error());
  return std::move(*r);
}

std::expected<void, std::string> read_strings(const json& v, std::initializer_list<std::pair<const char*, std::string*>> fields) {
  for (auto [key, out] : fields) {
    auto s = jr::string(v, key);
    if (!s) return std::unexpected(s.error());
    *out = std::move(*s);
  }
  return {};
}

std::expected<MeResponse, std::string> read_me(const json& v) {
  if (auto o = jr::object(v, "MeResponse"); !o) return std::unexpected(o.error());
  MeResponse r;
  if (auto s = read_strings(v, {{"install_id", &r.install_id}}); !s) return std::unexpected(s.error());
  for (auto [key, out] : {std::pair{"spend_display_eur", &r.spend_display_eur}, std::pair{"max_display_eur", &r.max_display_eur},
                          std::pair{"balance_display_eur", &r.balance_display_eur}}) {
    auto n = jr::number(v, key);
    if (!n) return std::unexpected(n.error());
    *out = *n;
  }
  if (auto s = read_strings(v, {{"currency", &r.currency}}); !s) return std::unexpected(s.error());
  auto m = jr::number(v, "markup_multiplier");
  if (!m) return std::unexpected(m.error());
  r.markup_multiplier = *m;
  if (auto s = read_strings(v, {{"default_model", &r.default_model}}); !s) return std::unexpected(s.error());
  for (auto [key, out] : {std::pair{"low_balance", &r.low_balance}, std::pair{"out_of_credit", &r.out_of_credit}}) {
    auto b = jr::boolean(v, key);
    if (!b) return std::unexpected(b.error());
    *out = *b;
  }
  return r;
}

}  // namespace

const core::Record<MeResponse>& MeResponse::record_spec() {
  static const auto spec = core::Record<MeResponse>("MeResponse")
      .field("install_id", &MeResponse::install_id)
      .field("spend_display_eur", &MeResponse::spend_display_eur)
      .field("max_display_eur", &MeResponse::max_display_eur)
      .field("balance_display_eur", &MeResponse::balance_display_eur)
      .field("currency", &MeResponse::currency)
      .field("markup_multiplier", &MeResponse::markup_multiplier)
      .field("default_model", &MeResponse::default_model)
      .field("low_balance", &MeResponse::low_balance)
      .field("out_of_credit", &MeResponse::out_of_credit);
  return spec;
}

const core::Record<CheckoutResponse>& CheckoutResponse::record_spec() {
  static const auto spec = core::Record<CheckoutResponse>("CheckoutResponse")
      .field("checkout_url", &CheckoutResponse::checkout_url)
      .field("session_id", &CheckoutResponse::session_id);
  return spec;
}

const core::Record<PortalResponse>& PortalResponse::record_spec() {
  static const auto spec = core::Record<PortalResponse>("PortalResponse")
      .field("portal_url", &PortalResponse::portal_url);
  return spec;
}

CloudApi cloud_api_client(lib::ManagedState& state) {
  CloudApi api;
  const char* env = std::getenv("MAVREL_SIDECAR_BASE");
  if (env != nullptr && valid_utf8(env)) {
    api.base = env;
  } else {
    api.base = state.get<llm::ServiceAddresses>().cloud_account;
  }
  auto& slot = state.get<AccountClient>();
  std::lock_guard lock(slot.mu);
  if (!slot.client) {
    auto c = platform::HttpClient::create({.name = "cloud account", .total_timeout = std::chrono::seconds(30)});
    if (!c) c = platform::HttpClient::create({.name = "cloud account"});
    if (c) slot.client = *c;
  }
  api.client = slot.client;
  return api;
}

core::Result<platform::HttpResponse> send_account_call(const CloudApi& api, const std::string& method,
                                                       const std::string& path, const std::optional<std::string>& key,
                                                       const std::optional<std::string>& json_body) {
  if (!api.client) return core::fail(core::MavrelError::network("Failed to create HTTP client"));
  platform::HttpRequest req{.method = method, .url = api.base + path};
  if (key) req.headers.push_back({"Authorization", "Bearer " + *key});
  if (json_body) {
    req.headers.push_back({"Content-Type", "application/json"});
    req.body = *json_body;
  }
  return api.client->send(req);
}

core::Result<MeResponse> read_me_reply(const platform::HttpResponse& reply, std::string_view key) {
  return read_reply<MeResponse>(reply, "me", key, read_me);
}

core::Result<RegisterResponse> read_register_reply(const platform::HttpResponse& reply) {
  return read_reply<RegisterResponse>(reply, "register", "", [](const json& v) -> std::expected<RegisterResponse, std::string> {
    if (auto o = jr::object(v, "RegisterResponse"); !o) return std::unexpected(o.error());
    RegisterResponse r;
    auto s = read_strings(v, {{"install_id", &r.install_id}, {"litellm_key", &r.litellm_key},
                              {"proxy_base_url", &r.proxy_base_url}, {"default_model", &r.default_model}});
    if (!s) return std::unexpected(s.error());
    return r;
  });
}

core::Result<CheckoutResponse> read_checkout_reply(const platform::HttpResponse& reply, std::string_view key) {
  return read_reply<CheckoutResponse>(reply, "checkout/topup", key, [](const json& v) -> std::expected<CheckoutResponse, std::string> {
    if (auto o = jr::object(v, "CheckoutResponse"); !o) return std::unexpected(o.error());
    CheckoutResponse r;
    auto s = read_strings(v, {{"checkout_url", &r.checkout_url}, {"session_id", &r.session_id}});
    if (!s) return std::unexpected(s.error());
    return r;
  });
}

core::Result<PortalResponse> read_portal_reply(const platform::HttpResponse& reply, std::string_view key) {
  return read_reply<PortalResponse>(reply, "portal", key, [](const json& v) -> std::expected<PortalResponse, std::string> {
    if (auto o = jr::object(v, "PortalResponse"); !o) return std::unexpected(o.error());
    PortalResponse r;
    auto s = read_strings(v, {{"portal_url", &r.portal_url}});
    if (!s) return std::unexpected(s.error());
    return r;
  });
}

core::Result<MeResponse> fetch_cloud_account(const CloudApi& api, const std::string& key) {
  auto reply = send_account_call(api, "GET", "/api/me", key, std::nullopt);
  if (!reply) return core::fail(reply.error());
  return read_me_reply(*reply, key);
}

}  // namespace mv::cloud
