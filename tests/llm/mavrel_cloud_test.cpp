#include <gtest/gtest.h>

#include "modules/llm/mavrel_cloud.h"
#include "provider_fixture.h"

using mv::core::ErrorKind;
using mv::core::MavrelError;
using mv::llm::MavrelCloudConfig;
using mv::llm::MavrelCloudProvider;
using mv::test::FakeModelService;
using nlohmann::json;

namespace {

const char* kPath = "/v1/chat/completions";
const char* kOk = R"({"choices":[{"message":{"content":"Answer"}}]})";

MavrelCloudConfig config(const FakeModelService& svc) {
  return {.url = mv::llm::cloud_chat_completions_url(svc.base() + "/v1/"),
          .api_key = "sk-cloud-key-abcdef123",
          .model = "claude-sonnet-4-6",
          .max_tokens = 2000,
          .temperature = 0.4f};
}

}  // namespace

TEST(MavrelCloud, UrlIsTheEndpointWithoutTrailingSlashes) {
  EXPECT_EQ(mv::llm::cloud_chat_completions_url("https://p.example/v1"), "https://p.example/v1/chat/completions");
  EXPECT_EQ(mv::llm::cloud_chat_completions_url("https://p.example/v1/"), "https://p.example/v1/chat/completions");
  EXPECT_EQ(mv::llm::cloud_chat_completions_url("https://p.example/v1///"), "https://p.example/v1/chat/completions");
  EXPECT_EQ(mv::llm::cloud_chat_completions_url("///"), "/chat/completions");
}

TEST(MavrelCloud, PlainChatRequest) {
  FakeModelService svc("POST", kPath, 200, kOk);
  auto r = MavrelCloudProvider(config(svc), svc.state).complete("", "U");
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, "Answer");
  auto req = svc.only_request();
  EXPECT_EQ(req.header("authorization"), "Bearer sk-cloud-key-abcdef123");
  EXPECT_EQ(req.header("content-type"), "application/json");
  EXPECT_EQ(req.body, R"({"max_tokens":2000,"messages":[{"content":"","role":"system"},{"content":"U","role":"user"}],)"
                      R"("model":"claude-sonnet-4-6","temperature":0.4000000059604645})");
}

TEST(MavrelCloud, BodyForms) {
  struct Case {
    std::string name;
    std::function<void(MavrelCloudConfig&)> set;
    std::vector<std::string> keys;
    std::function<void(const json&)> check;
  };
  const std::vector<Case> cases = {
      {"hosted prompt without model",
       [](auto& c) {
         c.prompt_id = "p1";
         c.prompt_variables = json{{"z", 1}, {"a", {{"y", 2}, {"b", 3}}}};
       },
       {"max_tokens", "messages", "model", "prompt_variables"},
       [](const json& b) {
         EXPECT_EQ(b["model"], "p1");
         EXPECT_EQ(b["messages"], json::parse(R"([{"content":".","role":"user"}])"));
       }},
      {"hosted prompt with model",
       [](auto& c) {
         c.prompt_id = "p1";
         c.prompt_variables = json{{"x", "v"}};
         c.prompt_model = "";
       },
       {"max_tokens", "model", "prompt_id", "prompt_variables"},
       [](const json& b) {
         EXPECT_EQ(b["model"], "");
         EXPECT_EQ(b["prompt_id"], "p1");
       }},
      {"prompt id without variables",
       [](auto& c) {
         c.prompt_id = "p1";
         c.prompt_variables = json(nullptr);
       },
       {"max_tokens", "messages", "model", "temperature"},
       [](const json& b) { EXPECT_EQ(b["messages"].size(), 2u); }},
      {"adaptive, no temperature model",
       [](auto& c) {
         c.model = "claude-opus-5";
         c.thinking = "adaptive";
         c.effort = "high";
       },
       {"max_tokens", "messages", "model", "output_config", "thinking"},
       [](const json& b) {
         EXPECT_EQ(b["thinking"], json::parse(R"({"type":"adaptive"})"));
         EXPECT_EQ(b["output_config"], json::parse(R"({"effort":"high"})"));
       }},
      {"adaptive sonnet",
       [](auto& c) {
         c.thinking = "adaptive";
         c.effort = "";
       },
       {"max_tokens", "messages", "model", "output_config", "temperature", "thinking"},
       [](const json& b) {
         EXPECT_TRUE(b["temperature"].is_number_integer());
         EXPECT_EQ(b["temperature"], 1);
         EXPECT_EQ(b["output_config"], json::parse(R"({"effort":""})"));
       }},
      {"thinking off",
       [](auto& c) {
         c.thinking = "Adaptive";
         c.effort = "high";
         c.temperature = 0.5f;
       },
       {"max_tokens", "messages", "model", "temperature"},
       [](const json& b) { EXPECT_EQ(b["temperature"], 0.5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeModelService svc("POST", kPath, 200, kOk);
    auto cfg = config(svc);
    c.set(cfg);
    ASSERT_TRUE(MavrelCloudProvider(cfg, svc.state).complete("S", "U").has_value());
    std::string raw = svc.only_request().body;
    json body = json::parse(raw);
    std::vector<std::string> keys;
    for (auto& [k, v] : body.items()) keys.push_back(k);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(raw, body.dump());  // keys sorted at every level
    c.check(body);
  }
}

TEST(MavrelCloud, ReplyHandling) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> answer;
    std::optional<MavrelError> error;
  };
  const std::vector<Case> cases = {
      {200,
       R"({"choices":[{"message":{"content":null,"reasoning_content":"why"}}]})",
       "<thinking>\nwhy\n</thinking>\n\n",
       {}},
      {200, R"({"choices":[{"message":{"content":"A","reasoning_content":""}}]})", "A", {}},
      {200,
       R"({"choices":[{"message":{"content":"  \n"}}]})",
       {},
       MavrelError::parse("Empty response from Mavrel Cloud")},
      {200, R"({"choices":[{"message":{"content":"  word \n"}}]})", "  word \n", {}},
      {200, R"({"choices":[]})", {}, MavrelError::parse("Empty response from Mavrel Cloud")},
      {500, R"({"error":{"message":"Budget exceeded"}})", {}, MavrelError::api("MavrelCloud", 500, "Budget exceeded")},
      {401,
       R"(denied {"api_key": "sk-abcdefghijkl"})",
       {},
       MavrelError::api("MavrelCloud", 401, R"(denied {"api_key": "[REDACTED]"})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeModelService svc("POST", kPath, c.status, c.body);
    auto r = MavrelCloudProvider(config(svc), svc.state).complete("S", "U");
    if (c.answer) {
      ASSERT_TRUE(r.has_value()) << r.error().text();
      EXPECT_EQ(*r, *c.answer);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), *c.error);
    }
  }
  for (std::string body : {"{}", R"({"error":{"message":"x"}})"}) {
    FakeModelService svc("POST", kPath, 200, body);
    auto r = MavrelCloudProvider(config(svc), svc.state).complete("S", "U");
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().text().starts_with("Mavrel Cloud response parse error: ")) << r.error().text();
    EXPECT_TRUE(r.error().text().ends_with(". Body: " + body));
  }
}

TEST(MavrelCloud, ParseErrorExcerpt) {
  struct Case {
    std::string body;
    std::string shown;
  };
  std::string two_byte;
  for (int i = 0; i < 200; ++i) two_byte += "\xC3\xA9";
  const std::vector<Case> cases = {
      {std::string(1000, 'x'), std::string(300, 'x') + "\xE2\x80\xA6"},
      {std::string(300, 'y'), std::string(300, 'y')},
      {two_byte, two_byte + "\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    FakeModelService svc("POST", kPath, 200, c.body, "text/plain");
    auto r = MavrelCloudProvider(config(svc), svc.state).complete("S", "U");
    ASSERT_FALSE(r.has_value());
    const std::string& t = r.error().text();
    auto at = t.find(". Body: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(t.substr(at + 8), c.shown);
  }
}

TEST(MavrelCloud, OcrParts) {
  for (auto [media, type] :
       {std::pair{"image/png", "image_url"}, std::pair{"application/pdf", "file"}, std::pair{"IMAGE/PNG", "file"}}) {
    FakeModelService svc("POST", kPath, 200, R"({"choices":[{"message":{"content":"text","reasoning_content":"r"}}]})");
    auto cfg = config(svc);
    cfg.thinking = "adaptive";
    cfg.prompt_id = "p";
    cfg.prompt_variables = json::object();
    auto r = MavrelCloudProvider(cfg, svc.state).ocr("Read", "QUJD", media);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(*r, "text");
    std::string url = std::string("data:") + media + ";base64,QUJD";
    json part = std::string(type) == "image_url" ? json{{"image_url", {{"url", url}}}, {"type", "image_url"}}
                                                 : json{{"file", {{"file_data", url}}}, {"type", "file"}};
    json expected{{"max_tokens", 2000},
                  {"model", "claude-sonnet-4-6"},
                  {"messages", {{{"content", {part, {{"text", "Read"}, {"type", "text"}}}}, {"role", "user"}}}}};
    EXPECT_EQ(svc.body_json(), expected);
  }
  FakeModelService svc("POST", kPath, 200, R"({"choices":[{"message":{"content":null,"reasoning_content":"r"}}]})");
  auto r = MavrelCloudProvider(config(svc), svc.state).ocr("Read", "QUJD", "image/png");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), MavrelError::parse("Empty OCR response from Mavrel Cloud"));
  FakeModelService bad("POST", kPath, 403, "nope", "text/plain");
  r = MavrelCloudProvider(config(bad), bad.state).ocr("Read", "QUJD", "image/png");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), MavrelError::api("MavrelCloud OCR", 403, "nope"));
}

TEST(MavrelCloud, TransportFailures) {
  mv::lib::ManagedState state;
  mv::test::RawServer dropping;
  MavrelCloudConfig cfg{.url = mv::llm::cloud_chat_completions_url(dropping.base()), .api_key = "k"};
  auto r = MavrelCloudProvider(cfg, state).complete("s", "u");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), ErrorKind::NetworkError);
  cfg.url = mv::llm::cloud_chat_completions_url("//");
  r = MavrelCloudProvider(cfg, state).complete("s", "u");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), ErrorKind::NetworkError);
}
