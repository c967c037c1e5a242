#include <gtest/gtest.h>

#include "modules/llm/mavrel_cloud.h"
#include "modules/llm/provider.h"
#include "provider_fixture.h"

using mv::core::ErrorKind;
using mv::core::MavrelError;
using mv::llm::LlmJobPayload;
using mv::test::FakeModelService;
using nlohmann::json;

namespace {
LlmJobPayload payload(std::string provider) {
  return {.provider = std::move(provider),
          .model = "m",
          .api_key = "key-12345678",
          .max_tokens = 64,
          .temperature = 0.7,
          .system_prompt = "s",
          .user_prompt = "u"};
}
}  // namespace

TEST(Dispatch, ProviderIdIsLowerCasedNotTrimmed) {
  for (std::string id : {"ANTHROPIC", "Anthropic", "anthropic"}) {
    FakeModelService svc("POST", "/v1/messages", 200, R"({"content":[{"type":"text","text":"ok"}]})");
    auto r = mv::llm::run_llm_completion(svc.state, payload(id));
    ASSERT_TRUE(r.has_value()) << id << ": " << r.error().text();
    EXPECT_EQ(*r, "ok");
  }
  mv::lib::ManagedState state;
  EXPECT_EQ(mv::llm::run_llm_completion(state, payload(" anthropic")).error(),
            MavrelError::unknown_provider(" anthropic"));
  EXPECT_EQ(mv::llm::run_llm_completion(state, payload("")).error(), MavrelError::unknown_provider(""));
  EXPECT_EQ(describe_error(mv::llm::run_llm_completion(state, payload("")).error()), "Unknown provider: ");
  auto cloud = payload("Mavrel-Cloud");
  EXPECT_EQ(mv::llm::run_llm_completion(state, cloud).error(), MavrelError::config(mv::llm::kCloudNeedsEndpoint));
  cloud.endpoint = "";
  EXPECT_EQ(mv::llm::run_llm_completion(state, cloud).error(), MavrelError::config(mv::llm::kCloudNeedsEndpoint));
}

TEST(Dispatch, FieldsReachTheirProvider) {
  {
    // Groq gets no thinking, and the temperature as the float nearest to 0.7.
    FakeModelService svc("POST", "/openai/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"g"}}]})");
    auto p = payload("groq");
    p.thinking = "adaptive";
    p.prompt_model = "x";
    ASSERT_TRUE(mv::llm::run_llm_completion(svc.state, p).has_value());
    json body = svc.body_json();
    EXPECT_FALSE(body.contains("thinking"));
    EXPECT_EQ(body["temperature"], 0.7);
  }
  {
    FakeModelService svc("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"c"}}]})");
    auto p = payload("mavrel-cloud");
    p.endpoint = svc.base() + "/v1";
    p.prompt_id = "pid";
    p.prompt_variables = json{{"a", 1}};
    p.prompt_model = "hosted-model";
    ASSERT_TRUE(mv::llm::run_llm_completion(svc.state, p).has_value());
    EXPECT_EQ(svc.only_request().body,
              R"({"max_tokens":64,"model":"hosted-model","prompt_id":"pid","prompt_variables":{"a":1}})");
  }
  {
    FakeModelService svc("POST", "/api/chat", 200, R"({"message":{"content":"o"}})");
    auto p = payload("ollama");
    p.api_key = svc.base() + "/";
    auto r = mv::llm::run_llm_completion(svc.state, p);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(*r, "o");
  }
}

TEST(Payload, StoredFormAndReading) {
  auto p = payload("anthropic");
  auto stored = mv::llm::payload_to_stored_json(p);
  EXPECT_EQ(
      stored.dump(),
      R"({"provider":"anthropic","model":"m","api_key":"","max_tokens":64,"temperature":0.7,"system_prompt":"s",)"
      R"("user_prompt":"u","thinking":null,"effort":null,"extended_context":null,"endpoint":null,"prompt_id":null,)"
      R"("prompt_variables":null,"prompt_model":null})");
  auto ollama = payload("OLLAMA");
  EXPECT_EQ(mv::llm::payload_to_stored_json(ollama)["api_key"], "key-12345678");

  auto back = mv::llm::payload_from_json(json::parse(mv::llm::payload_to_json(p).dump()));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, p);

  json seven = json::parse(
      R"({"provider":"groq","model":"m","api_key":"k","max_tokens":1,"temperature":1,"system_prompt":"","user_prompt":"","apiKey":"x","extra":1})");
  auto r = mv::llm::payload_from_json(seven);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_FALSE(r->thinking.has_value());
  EXPECT_FALSE(r->prompt_variables.has_value());
  for (const auto& [key, bad] :
       {std::pair{"user_prompt", json()}, std::pair{"max_tokens", json(-1)}, std::pair{"max_tokens", json(1.5)},
        std::pair{"max_tokens", json(4294967296LL)}, std::pair{"model", json(nullptr)}}) {
    json v = seven;
    if (bad.is_null() && std::string(key) == "user_prompt")
      v.erase(key);
    else
      v[key] = bad;
    EXPECT_FALSE(mv::llm::payload_from_json(v).has_value()) << key << " " << bad.dump();
  }
}
