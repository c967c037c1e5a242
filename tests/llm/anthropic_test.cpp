#include <gtest/gtest.h>

#include "modules/llm/anthropic.h"
#include "provider_fixture.h"

using mv::core::ErrorKind;
using mv::llm::AnthropicConfig;
using mv::llm::AnthropicProvider;
using mv::test::FakeModelService;
using nlohmann::json;

namespace {

const char* kTextReply = R"({"content":[{"type":"text","text":"Hello"}],"stop_reason":"end_turn"})";

AnthropicConfig config(std::string model = "claude-sonnet-4-6") {
  return {.api_key = "sk-ant-test-key-123456", .model = std::move(model), .max_tokens = 1024, .temperature = 0.4f};
}

}  // namespace

TEST(Anthropic, CompleteSendsTheExactRequest) {
  FakeModelService svc("POST", "/v1/messages", 200, kTextReply);
  AnthropicProvider p(config(), svc.base());
  auto r = p.complete("sys", "hi");
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, "Hello");
  auto req = svc.only_request();
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.header("x-api-key"), "sk-ant-test-key-123456");
  EXPECT_EQ(req.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(req.header("content-type"), "application/json");
  EXPECT_FALSE(req.has_header("anthropic-beta"));
  EXPECT_EQ(req.body, R"({"max_tokens":1024,"messages":[{"content":"hi","role":"user"}],"model":"claude-sonnet-4-6",)"
                      R"("system":"sys","temperature":0.4000000059604645})");
}

TEST(Anthropic, HeadersGoOutInTheirOrder) {
  std::string reply = kTextReply;
  mv::test::RawServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
  auto c = config("claude-opus-4-7-20260101");
  c.extended_context = true;
  AnthropicProvider p(c, raw.base());
  ASSERT_TRUE(p.complete("", "x").has_value());
  const std::string head = raw.requests().at(0);
  auto a = head.find("x-api-key:"), b = head.find("anthropic-version:"), ct = head.find("content-type:"),
       beta = head.find("anthropic-beta: context-1m-2025-08-07");
  ASSERT_NE(beta, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, ct);
  EXPECT_LT(ct, beta);
}

TEST(Anthropic, ThinkingTemperatureAndLongContextRules) {
  struct Case {
    std::string model;
    std::optional<std::string> thinking;
    std::optional<std::string> effort;
    bool extended;
    json temperature;  // null = key absent
    bool thinking_key;
    json output_config;  // null = key absent
    bool beta;
  };
  const std::vector<Case> cases = {
      {"claude-opus-4-7-20260101", std::nullopt, std::nullopt, true, nullptr, false, nullptr, true},
      {"claude-opus-5", std::nullopt, std::nullopt, true, nullptr, false, nullptr, false},
      {"claude-fable-5-x", std::nullopt, std::nullopt, true, nullptr, false, nullptr, false},
      {"claude-sonnet-4-6", "adaptive", "high", false, 1, true, json{{"effort", "high"}}, false},
      {"claude-sonnet-4-6", "Adaptive", "high", false, 0.20000000298023224, false, nullptr, false},
      {"claude-sonnet-4-6", "adaptive", std::nullopt, false, 1, true, nullptr, false},
      {"claude-opus-4-8", "adaptive", "", false, nullptr, true, json{{"effort", ""}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model + " " + c.thinking.value_or("-"));
    FakeModelService svc("POST", "/v1/messages", 200, kTextReply);
    AnthropicProvider p({.api_key = "k",
                         .model = c.model,
                         .thinking = c.thinking,
                         .effort = c.effort,
                         .max_tokens = 10,
                         .temperature = 0.2f,
                         .extended_context = c.extended},
                        svc.base());
    ASSERT_TRUE(p.complete("s", "u").has_value());
    json body = svc.body_json();
    if (c.temperature.is_null()) {
      EXPECT_FALSE(body.contains("temperature"));
    } else {
      EXPECT_EQ(body["temperature"], c.temperature);
      EXPECT_EQ(body["temperature"].is_number_integer(), c.temperature.is_number_integer());
    }
    EXPECT_EQ(body.contains("thinking"), c.thinking_key);
    if (c.thinking_key) {
      EXPECT_EQ(body["thinking"], (json{{"type", "adaptive"}}));
    }
    if (c.output_config.is_null()) {
      EXPECT_FALSE(body.contains("output_config"));
    } else {
      EXPECT_EQ(body["output_config"], c.output_config);
    }
    EXPECT_EQ(svc.only_request().has_header("anthropic-beta"), c.beta);
  }
}

TEST(Anthropic, AnswerAssembly) {
  struct Case {
    std::string reply;
    std::optional<std::string> text;  // none = "Empty response from Anthropic"
  };
  const std::vector<Case> cases = {
      {R"({"content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})", "ab"},
      {R"({"content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"yes"}]})",
       "<thinking>\nhmm\n</thinking>\n\nyes"},
      {R"({"content":[{"type":"thinking","thinking":""}]})", "<thinking>\n\n</thinking>\n\n"},
      {R"({"content":[]})", std::nullopt},
      {R"({"content":[{"type":"tool_use","id":"x"},{"type":"text"}]})", std::nullopt},
      {R"({"content":[{"type":"text","text":"cut"}],"stop_reason":"max_tokens"})", "cut"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    FakeModelService svc("POST", "/v1/messages", 200, c.reply);
    auto r = AnthropicProvider(config(), svc.base()).complete("s", "u");
    if (c.text) {
      ASSERT_TRUE(r.has_value()) << r.error().text();
      EXPECT_EQ(*r, *c.text);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().kind(), ErrorKind::ParseError);
      EXPECT_EQ(r.error().text(), "Empty response from Anthropic");
    }
  }
}

TEST(Anthropic, Failures) {
  {
    FakeModelService svc("POST", "/v1/messages", 401,
                         R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})");
    auto r = AnthropicProvider(config(), svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), mv::core::MavrelError::api("Anthropic", 401, "invalid x-api-key"));
  }
  {
    FakeModelService svc("POST", "/v1/messages", 502, "<html>Bad gateway</html>", "text/html");
    auto r = AnthropicProvider(config(), svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), mv::core::MavrelError::api("Anthropic", 502, "<html>Bad gateway</html>"));
  }
  {
    // A reply that echoes the key never shows it.
    FakeModelService svc("POST", "/v1/messages", 400, "bad key sk-ant-test-key-123456 given", "text/plain");
    auto r = AnthropicProvider(config(), svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "bad key [REDACTED] given");
  }
  for (std::string body : {"not json", "{}", R"({"content":"x"})"}) {
    FakeModelService svc("POST", "/v1/messages", 200, body, "text/plain");
    auto r = AnthropicProvider(config(), svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), ErrorKind::ParseError);
    EXPECT_TRUE(r.error().text().starts_with("Anthropic response: ")) << r.error().text();
  }
  {
    mv::test::RawServer dropping;
    auto r = AnthropicProvider(config(), dropping.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), ErrorKind::NetworkError);
  }
  {
    FakeModelService svc("POST", "/v1/messages", 200, kTextReply);
    auto c = config();
    c.api_key = "sk-ant\nX-Injected: 1";
    auto r = AnthropicProvider(c, svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), mv::core::MavrelError::network("invalid header value"));
    EXPECT_EQ(svc.server.request_count(), 0u);
  }
}

TEST(Anthropic, OcrSendsADocumentOrImageBlock) {
  for (auto [media, block] : {std::pair{"image/png", "image"}, std::pair{"application/pdf", "document"},
                              std::pair{"IMAGE/PNG", "document"}, std::pair{"", "document"}}) {
    FakeModelService svc("POST", "/v1/messages", 200,
                         R"({"content":[{"type":"thinking","thinking":"t"},{"type":"text","text":"\n\nPage 1"}]})");
    auto c = config();
    c.extended_context = true;
    c.thinking = "adaptive";
    auto r = AnthropicProvider(c, svc.base()).ocr("Read it", "QUJD", media);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(*r, "\n\nPage 1");
    EXPECT_FALSE(svc.only_request().has_header("anthropic-beta"));
    json expected = {{"max_tokens", 1024},
                     {"model", "claude-sonnet-4-6"},
                     {"messages",
                      {{{"role", "user"},
                        {"content",
                         {{{"type", block}, {"source", {{"type", "base64"}, {"media_type", media}, {"data", "QUJD"}}}},
                          {{"type", "text"}, {"text", "Read it"}}}}}}}};
    EXPECT_EQ(svc.body_json(), expected);
  }
  FakeModelService blank("POST", "/v1/messages", 200, R"({"content":[{"type":"text","text":" \n\u3000"}]})");
  auto r = AnthropicProvider(config(), blank.base()).ocr("i", "d", "image/png");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), mv::core::MavrelError::parse("Empty OCR response from Anthropic"));
  FakeModelService refused("POST", "/v1/messages", 429, R"({"error":{"message":"slow down"}})");
  r = AnthropicProvider(config(), refused.base()).ocr("i", "d", "image/png");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), mv::core::MavrelError::api("Anthropic OCR", 429, "slow down"));
}

TEST(AnthropicModels, FollowsPagesToTheEnd) {
  mv::test::FakeServer fake;
  fake.server().Get("/v1/models", [&](const httplib::Request& req, httplib::Response& res) {
    fake.record(req);
    json page;
    int first = req.has_param("after_id") ? 100 : 0;
    int count = req.has_param("after_id") ? 50 : 100;
    page["data"] = json::array();
    for (int i = first; i < first + count; ++i) {
      page["data"].push_back({{"id", "m" + std::to_string(i)},
                              {"display_name", "M"},
                              {"created_at", "2025-01-01T00:00:00Z"},
                              {"type", "model"}});
    }
    page["has_more"] = first == 0;
    page["last_id"] = "m" + std::to_string(first + count - 1);
    res.set_content(page.dump(), "application/json");
  });
  fake.start();
  auto r = mv::llm::list_anthropic_models("key-123456789", fake.base());
  ASSERT_TRUE(r.has_value()) << r.error().text();
  ASSERT_EQ(r->size(), 150u);
  EXPECT_EQ((*r)[149]["id"], "m149");
  EXPECT_EQ((*r)[0].dump(), R"({"id":"m0","display_name":"M","created_at":"2025-01-01T00:00:00Z"})");
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].query, "limit=100");
  EXPECT_EQ(seen[1].query, "limit=100&after_id=m99");
  EXPECT_EQ(seen[1].header("x-api-key"), "key-123456789");
  EXPECT_EQ(seen[1].header("anthropic-version"), "2023-06-01");
  EXPECT_FALSE(seen[1].has_header("content-type"));
}

TEST(AnthropicModels, EndsAndFails) {
  {
    FakeModelService svc("GET", "/v1/models", 200, R"({"data":[],"has_more":false})");
    auto r = mv::llm::list_anthropic_models("k", svc.base());
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->empty());
  }
  {
    // More promised, no cursor: the listing ends instead of asking for page one again.
    FakeModelService svc("GET", "/v1/models", 200,
                         R"({"data":[{"id":"a","display_name":"A","created_at":"t"}],"has_more":true,"last_id":null})");
    auto r = mv::llm::list_anthropic_models("k", svc.base());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), 1u);
    EXPECT_EQ(svc.server.request_count(), 1u);
  }
  {
    FakeModelService svc("GET", "/v1/models", 200, R"({"data":[]})");
    auto r = mv::llm::list_anthropic_models("k", svc.base());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), ErrorKind::ParseError);
    EXPECT_EQ(r.error().text(), "Anthropic models response: missing field `has_more`");
  }
  {
    FakeModelService svc("GET", "/v1/models", 401, R"({"error":{"message":"invalid x-api-key"}})");
    auto r = mv::llm::list_anthropic_models("k", svc.base());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), mv::core::MavrelError::api("Anthropic Models", 401, "invalid x-api-key"));
  }
}
