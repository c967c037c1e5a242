#include <gtest/gtest.h>

#include <cstdlib>

#include "cloud/account_commands.h"
#include "cloud/credentials.h"
#include "cloud/registration.h"
#include "lib/app.h"
#include "modules/llm/service_addresses.h"
#include "support/fake_server.h"

using mv::core::ErrorKind;
using mv::platform::MemoryCredentialStore;
using nlohmann::json;

namespace {

const char* kMe =
    R"({"install_id":"inst-1","spend_display_eur":1.5,"max_display_eur":20,"balance_display_eur":12,)"
    R"("currency":"EUR","markup_multiplier":1.2,"default_model":"claude-sonnet-4-6","low_balance":false,"out_of_credit":false,"extra":1})";

// A fake cloud service: /api/me accepts only the keys in `accepted`, /api/register issues
// "sk-new-key-000000001".
struct FakeCloud {
  mv::test::FakeServer server;
  mv::lib::ManagedState state;
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  std::vector<std::string> accepted = {"sk-new-key-000000001"};
  int me_status_for_unknown = 401;

  FakeCloud() {
    server.server().Get("/api/me", [this](const httplib::Request& req, httplib::Response& res) {
      server.record(req);
      std::string auth = req.get_header_value("Authorization");
      for (const auto& k : accepted) {
        if (auth == "Bearer " + k) {
          res.set_content(kMe, "application/json");
          return;
        }
      }
      res.status = me_status_for_unknown;
      res.set_content(R"({"error":{"message":"unknown key"},"api_key":"sk-leaked-secret-value"})", "application/json");
    });
    server.server().Post("/api/register", [this](const httplib::Request& req, httplib::Response& res) {
      server.record(req);
      res.set_content(
          R"({"install_id":"inst-1","litellm_key":"sk-new-key-000000001","proxy_base_url":"https://proxy.test//","default_model":"m"})",
          "application/json");
    });
    server.start();
    state.get<mv::llm::ServiceAddresses>().cloud_account = server.base();
    state.get<mv::cloud::CredentialStoreSlot>().set(store);
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
    return out;
  }
};

struct Events {
  std::vector<std::pair<std::string, json>> seen;
  mv::cloud::EventSink sink() {
    return [this](const std::string& e, const json& p) { seen.emplace_back(e, p); };
  }
};

}  // namespace

TEST(CloudRegistration, FirstStartRegistersAndStoresTheReply) {
  FakeCloud cloud;
  Events events;
  mv::cloud::cloud_startup_registration(cloud.state, events.sink());
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0].first, "cloud-ready");
  EXPECT_TRUE(events.seen[0].second.is_null());
  EXPECT_EQ(cloud.paths(), (std::vector<std::string>{"POST /api/register", "GET /api/me"}));
  auto reg = cloud.server.requests()[0];
  EXPECT_FALSE(reg.has_header("authorization"));
  EXPECT_EQ(reg.body, "{}");
  EXPECT_EQ(reg.header("content-type"), "application/json");
  auto e = cloud.store->entries();
  EXPECT_EQ(e["litellm_key"], "sk-new-key-000000001");
  EXPECT_EQ(e["install_id"], "inst-1");
  EXPECT_EQ(e["proxy_base_url"], "https://proxy.test//");
  EXPECT_EQ(e.count("litellm_key_previous"), 0u);

  // The credential for the page comes from the cache and the stored proxy address.
  auto cred = mv::cloud::cloud_get_credential(cloud.state);
  ASSERT_TRUE(cred.has_value());
  EXPECT_EQ(cred->dump(), R"({"apiKey":"sk-new-key-000000001","endpoint":"https://proxy.test/v1"})");
  auto status = mv::cloud::cloud_status(cloud.state);
  ASSERT_TRUE(status.has_value()) << status.error().text();
  EXPECT_EQ(status->balance_display_eur, 12.0);
  EXPECT_EQ(
      mv::core::to_json_value(*status).dump(),
      R"({"install_id":"inst-1","spend_display_eur":1.5,"max_display_eur":20.0,"balance_display_eur":12.0,)"
      R"("currency":"EUR","markup_multiplier":1.2,"default_model":"claude-sonnet-4-6","low_balance":false,"out_of_credit":false})");
}

TEST(CloudRegistration, RejectedKeyRegistersAnew) {
  FakeCloud cloud;
  cloud.store->put("litellm_key", "sk-old-key-999999999");
  auto me = mv::cloud::register_cloud(cloud.state);
  ASSERT_TRUE(me.has_value()) << me.error().text();
  EXPECT_EQ(cloud.paths(), (std::vector<std::string>{"GET /api/me", "POST /api/register", "GET /api/me"}));
  auto e = cloud.store->entries();
  EXPECT_EQ(e["litellm_key_previous"], "sk-old-key-999999999");
  EXPECT_EQ(e["litellm_key"], "sk-new-key-000000001");
  EXPECT_EQ(cloud.server.requests()[2].header("authorization"), "Bearer sk-new-key-000000001");
}

TEST(CloudRegistration, AcceptedKeyWritesNothing) {
  FakeCloud cloud;
  cloud.store->put("litellm_key", "sk-new-key-000000001");
  Events events;
  mv::cloud::cloud_startup_registration(cloud.state, events.sink());
  EXPECT_EQ(events.seen.at(0).first, "cloud-ready");
  EXPECT_EQ(cloud.paths(), (std::vector<std::string>{"GET /api/me"}));
  EXPECT_EQ(cloud.store->writes(), 0u);
}

TEST(CloudRegistration, OtherRefusalIsReportedWithTheRedactedBody) {
  FakeCloud cloud;
  cloud.me_status_for_unknown = 403;
  cloud.store->put("litellm_key", "sk-old-key-999999999");
  Events events;
  testing::internal::CaptureStderr();
  mv::cloud::cloud_startup_registration(cloud.state, events.sink());
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0].first, "cloud-error");
  std::string text = events.seen[0].second.get<std::string>();
  EXPECT_NE(text.find("MavrelCloud"), std::string::npos);
  EXPECT_NE(text.find("403"), std::string::npos);
  EXPECT_NE(text.find(R"(me: {"error":{"message":"unknown key"},"api_key": "[REDACTED]"})"), std::string::npos) << text;
  EXPECT_EQ(text.find("sk-leaked"), std::string::npos);
  EXPECT_EQ(err, "[cloud] first-launch registration failed: " + text + "\n");
  EXPECT_EQ(cloud.paths(), (std::vector<std::string>{"GET /api/me"}));
  EXPECT_EQ(cloud.store->writes(), 0u);
}

TEST(CloudRegistration, UnreachableServiceGivesCloudError) {
  mv::lib::ManagedState state;
  auto store = std::make_shared<MemoryCredentialStore>();
  state.get<mv::cloud::CredentialStoreSlot>().set(store);
  state.get<mv::llm::ServiceAddresses>().cloud_account = "http://127.0.0.1:" + std::to_string(mv::test::closed_port());
  Events events;
  testing::internal::CaptureStderr();
  mv::cloud::cloud_startup_registration(state, events.sink());
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0].first, "cloud-error");
  EXPECT_TRUE(err.starts_with("[cloud] first-launch registration failed: "));
  EXPECT_TRUE(store->entries().empty());
}

TEST(CloudRegistration, RegistrationReplyWithoutProxyAddress) {
  mv::test::FakeServer server;
  server.answer("POST", "/api/register", 200,
                R"({"install_id":"i","litellm_key":"sk-secret-0123456789","default_model":"m"})");
  server.start();
  mv::lib::ManagedState state;
  auto store = std::make_shared<MemoryCredentialStore>();
  store->put("litellm_key", "");  // an empty stored key is still a key
  state.get<mv::cloud::CredentialStoreSlot>().set(store);
  state.get<mv::llm::ServiceAddresses>().cloud_account = server.base();
  auto r = mv::cloud::register_cloud(state);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), ErrorKind::ParseError);
  EXPECT_TRUE(
      r.error().text().starts_with("cloud register response parse error: missing field `proxy_base_url`. Body: "))
      << r.error().text();
  EXPECT_EQ(r.error().text().find("sk-secret-0123456789"), std::string::npos);
  auto e = store->entries();
  EXPECT_EQ(e.size(), 2u);  // litellm_key (unchanged) and litellm_key_previous
  EXPECT_EQ(e["litellm_key_previous"], "");
}

TEST(CloudAccount, CommandsBeforeRegistration) {
  mv::lib::ManagedState state;
  auto store = std::make_shared<MemoryCredentialStore>();
  state.get<mv::cloud::CredentialStoreSlot>().set(store);
  state.get<mv::llm::ServiceAddresses>().cloud_account = "http://127.0.0.1:1";
  const auto not_registered = mv::core::MavrelError::config("not_registered");
  EXPECT_EQ(mv::cloud::cloud_status(state).error(), not_registered);
  EXPECT_EQ(mv::cloud::cloud_create_topup(state, 10).error(), not_registered);
  EXPECT_EQ(mv::cloud::cloud_open_portal(state).error(), not_registered);
  EXPECT_TRUE(mv::cloud::cloud_get_credential(state)->is_null());
  EXPECT_FALSE(mv::cloud::cloud_install_id(state)->has_value());
  store->fail_read = true;
  EXPECT_EQ(mv::cloud::cloud_status(state).error().text(), "keyring read failed for litellm_key: read refused");
}

TEST(CloudAccount, TopUpPortalAndBase) {
  mv::test::FakeServer server;
  server.answer("POST", "/api/checkout/topup", 200, R"({"checkout_url":"https://pay/x","session_id":"s1"})");
  server.answer("GET", "/api/portal", 400, R"({"error":"no_customer_yet"})");
  server.start();
  mv::lib::ManagedState state;
  auto store = std::make_shared<MemoryCredentialStore>();
  store->put("litellm_key", "sk-key-1234567890");
  state.get<mv::cloud::CredentialStoreSlot>().set(store);
  state.get<mv::llm::ServiceAddresses>().cloud_account = "http://127.0.0.1:1";
  ::setenv("MAVREL_SIDECAR_BASE", server.base().c_str(), 1);
  auto top = mv::cloud::cloud_create_topup(state, 0);
  auto portal = mv::cloud::cloud_open_portal(state);
  ::setenv("MAVREL_SIDECAR_BASE", "", 1);
  auto empty_base = mv::cloud::cloud_open_portal(state);
  ::unsetenv("MAVREL_SIDECAR_BASE");
  ASSERT_TRUE(top.has_value()) << top.error().text();
  EXPECT_EQ(mv::core::to_json_value(*top).dump(), R"({"checkout_url":"https://pay/x","session_id":"s1"})");
  auto seen = server.requests();
  EXPECT_EQ(seen.at(0).query, "pack=0");
  EXPECT_EQ(seen.at(0).header("authorization"), "Bearer sk-key-1234567890");
  ASSERT_FALSE(portal.has_value());
  EXPECT_EQ(portal.error(), mv::core::MavrelError::api("MavrelCloud", 400, R"(portal: {"error":"no_customer_yet"})"));
  ASSERT_FALSE(empty_base.has_value());
  EXPECT_EQ(empty_base.error().kind(), ErrorKind::NetworkError);
}
