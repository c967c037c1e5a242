#include <gtest/gtest.h>

#include <cstdlib>

#include "cloud/credentials.h"
#include "cloud/hosted_prompts.h"
#include "lib/app.h"
#include "modules/llm/service_addresses.h"
#include "support/fake_server.h"

using nlohmann::json;
using Names = std::vector<std::string>;

TEST(HostedPrompts, ReadsModelAndVariablesFromTheText) {
  const std::string full =
      "---\nmodel: claude-x\ninput:\n  schema:\n    topic: string\n    tone: string\n---\nWrite {{topic}} and {{ extra "
      "}}.\n";
  auto p = mv::cloud::to_hosted_prompt("p1", "prod", std::nullopt, full);
  EXPECT_EQ(p.model.value_or("-"), "claude-x");
  EXPECT_EQ(p.variables, (Names{"topic", "tone"}));
  EXPECT_EQ(p.body_only_variables, (Names{"extra"}));

  auto plain = mv::cloud::to_hosted_prompt("p2", std::nullopt, std::nullopt,
                                           "Hi {{ a }} {{b}} {{a}} {{#if x}} {{> part}} {{x.y}} {{bad-name}} {{{c}}}");
  EXPECT_FALSE(plain.model.has_value());
  EXPECT_EQ(plain.variables, (Names{"a", "b", "c"}));
  EXPECT_TRUE(plain.body_only_variables.empty());

  auto marked =
      mv::cloud::to_hosted_prompt("p3", std::nullopt, std::nullopt,
                                  "---\ninput:\n  schema:\n    age?: number\n    1: x\n    \"2\": y\n---\n{{age}}\n");
  EXPECT_EQ(marked.variables, (Names{"age?", "2"}));
  EXPECT_EQ(marked.body_only_variables, (Names{"age"}));

  EXPECT_EQ(mv::cloud::hosted_prompt_model("---\nmodel:\nmodel: \"quoted\"\n---\nmodel: after\n").value_or("-"),
            "\"quoted\"");
  EXPECT_FALSE(mv::cloud::hosted_prompt_model("---\na: b\n---\nmodel: after\n").has_value());
  auto broken = mv::cloud::to_hosted_prompt("p4", std::nullopt, std::nullopt, "---\ninput: [unclosed\n---\n{{q}}\n");
  EXPECT_EQ(broken.variables, (Names{"q"}));
  auto none = mv::cloud::to_hosted_prompt("p5", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(
      mv::core::to_json_value(none).dump(),
      R"({"prompt_id":"p5","model":null,"environment":null,"content":"","updated_at":null,"variables":[],"body_only_variables":[]})");
}

TEST(HostedPrompts, ListingAgainstAFakeService) {
  mv::test::FakeServer server;
  server.answer(
      "GET", "/prompts/list", 200,
      R"({"prompts":[{"prompt_id":"a","environment":"prod","updated_at":"2025-01-01","litellm_params":{"dotprompt_content":"{{x}}"}},{"prompt_id":"b"}]})");
  server.start();
  mv::lib::ManagedState state;
  auto store = std::make_shared<mv::platform::MemoryCredentialStore>();
  state.get<mv::cloud::CredentialStoreSlot>().set(store);
  state.get<mv::llm::ServiceAddresses>().cloud_proxy = server.base();
  ::unsetenv("MAVREL_PROMPTS_TOKEN");

  auto unset = mv::cloud::list_hosted_prompts(state);
  ASSERT_FALSE(unset.has_value());
  EXPECT_EQ(unset.error().kind(), mv::core::ErrorKind::ConfigError);
  EXPECT_EQ(server.request_count(), 0u);

  store->put("prompts_token", "ab-0123456789012345678901");
  auto r = mv::cloud::list_hosted_prompts(state);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].variables, (Names{"x"}));
  EXPECT_EQ((*r)[1].content, "");
  EXPECT_EQ(server.requests().at(0).header("authorization"), "Bearer ab-0123456789012345678901");

  ::setenv("MAVREL_PROMPTS_TOKEN", "zz-env-token", 1);
  ASSERT_TRUE(mv::cloud::list_hosted_prompts(state).has_value());
  ::unsetenv("MAVREL_PROMPTS_TOKEN");
  EXPECT_EQ(server.requests().at(1).header("authorization"), "Bearer zz-env-token");
}

TEST(HostedPrompts, ListingFailures) {
  struct Case {
    int status;
    std::string body;
    mv::core::ErrorKind kind;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {401, R"({"error":{"message":"bad token"}})", mv::core::ErrorKind::ApiError, "bad token"},
      {200, "{}", mv::core::ErrorKind::ParseError, "prompts/list parse error: "},
      {200, R"({"prompts":[{"environment":"x"}]})", mv::core::ErrorKind::ParseError, "prompts/list parse error: "},
      {200, "", mv::core::ErrorKind::ParseError, "prompts/list parse error: "},
  };
  for (const auto& c : cases) {
    mv::test::FakeServer server;
    server.answer("GET", "/prompts/list", c.status, c.body);
    server.start();
    mv::lib::ManagedState state;
    auto store = std::make_shared<mv::platform::MemoryCredentialStore>();
    store->put("prompts_token", "ab-0123456789012345678901");
    state.get<mv::cloud::CredentialStoreSlot>().set(store);
    state.get<mv::llm::ServiceAddresses>().cloud_proxy = server.base();
    auto r = mv::cloud::list_hosted_prompts(state);
    ASSERT_FALSE(r.has_value()) << c.body;
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_TRUE(r.error().text().starts_with(c.prefix)) << r.error().text();
    if (c.kind == mv::core::ErrorKind::ApiError) {
      EXPECT_EQ(r.error().origin(), "Mavrel Cloud Prompts");
    }
  }
}
