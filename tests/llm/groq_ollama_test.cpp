#include <gtest/gtest.h>

#include "modules/llm/groq.h"
#include "modules/llm/ollama.h"
#include "provider_fixture.h"

using mv::core::ErrorKind;
using mv::core::MavrelError;
using mv::llm::GroqProvider;
using mv::llm::OllamaProvider;
using mv::test::FakeModelService;

namespace {
const char* kGroqPath = "/openai/v1/chat/completions";
}

TEST(Groq, SendsTheExactRequest) {
  FakeModelService svc(
      "POST", kGroqPath, 200,
      R"({"choices":[{"message":{"role":"assistant","content":"first"}},{"message":{"content":"second"}}]})");
  GroqProvider p({.api_key = "gsk_abc", .model = "llama-3.3-70b-versatile", .max_tokens = 100, .temperature = 0.7f},
                 svc.base());
  auto r = p.complete("", "hello");
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, "first");
  auto req = svc.only_request();
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.header("authorization"), "Bearer gsk_abc");
  EXPECT_EQ(req.header("content-type"), "application/json");
  EXPECT_EQ(req.body, R"({"model":"llama-3.3-70b-versatile","messages":[{"role":"system","content":""},)"
                      R"({"role":"user","content":"hello"}],"max_tokens":100,"temperature":0.7})");

  FakeModelService svc2("POST", kGroqPath, 200, R"({"choices":[{"message":{"content":""}}]})");
  auto empty =
      GroqProvider({.api_key = "", .model = "m", .max_tokens = 1, .temperature = 0.4f}, svc2.base()).complete("s", "u");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
  EXPECT_EQ(svc2.only_request().header("authorization"), "Bearer");  // "Bearer " as the server trims it
  EXPECT_NE(svc2.only_request().body.find(R"("temperature":0.4})"), std::string::npos);
}

TEST(Groq, Failures) {
  struct Case {
    int status;
    std::string body;
    MavrelError expected;
  };
  const std::vector<Case> cases = {
      {200, R"({"choices":[]})", MavrelError::parse("Empty response from Groq")},
      {401, R"({"error":{"message":"Invalid API Key","type":"invalid_request_error"}})",
       MavrelError::api("Groq", 401, "Invalid API Key")},
      {503, "<html>down</html>", MavrelError::api("Groq", 503, "<html>down</html>")},
  };
  for (const auto& c : cases) {
    FakeModelService svc("POST", kGroqPath, c.status, c.body);
    auto r = GroqProvider({.api_key = "k", .model = "m"}, svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.expected);
  }
  for (std::string body : {R"({"choices":[{"message":{"content":null}}]})", "not json", "{}"}) {
    FakeModelService svc("POST", kGroqPath, 200, body);
    auto r = GroqProvider({.api_key = "k", .model = "m"}, svc.base()).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), ErrorKind::ParseError);
    EXPECT_TRUE(r.error().text().starts_with("Groq response: ")) << r.error().text();
  }
  mv::test::RawServer dropping;
  auto d = GroqProvider({.api_key = "k", .model = "m"}, dropping.base()).complete("s", "u");
  ASSERT_FALSE(d.has_value());
  EXPECT_EQ(d.error().kind(), ErrorKind::NetworkError);

  auto ocr = GroqProvider({.api_key = "k", .model = "m"}, dropping.base()).ocr("i", "d", "image/png");
  ASSERT_FALSE(ocr.has_value());
  EXPECT_EQ(ocr.error(), MavrelError::config(mv::llm::kOcrNeedsClaude));
}

TEST(Ollama, SendsTheExactRequest) {
  FakeModelService svc(
      "POST", "/api/chat", 200,
      R"({"model":"llama3","message":{"role":"assistant","content":"hi there"},"done":true,"total_duration":5})");
  OllamaProvider p({.base_url = svc.base() + "//", .model = "llama3", .max_tokens = 50, .temperature = 0.7f});
  auto r = p.complete("sys", "user");
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, "hi there");
  auto req = svc.only_request();
  EXPECT_EQ(req.path, "/api/chat");
  EXPECT_EQ(req.header("content-type"), "application/json");
  EXPECT_FALSE(req.has_header("authorization"));
  EXPECT_EQ(req.body,
            R"({"model":"llama3","messages":[{"role":"system","content":"sys"},{"role":"user","content":"user"}],)"
            R"("stream":false,"options":{"num_predict":50,"temperature":0.7}})");
}

TEST(Ollama, Failures) {
  struct Case {
    int status;
    std::string body;
    MavrelError expected;
  };
  const MavrelError pull =
      MavrelError::api("Ollama", 404, "Model 'llama3' not found. Pull it first with: ollama pull llama3");
  const std::vector<Case> cases = {
      {404, "anything", pull},
      {500, R"({"error":"model \"llama3\" not found, try pulling it first"})", pull},
      {500, "Not Found", MavrelError::api("Ollama", 500, "Not Found")},
      {500, R"({"error":"boom"})", MavrelError::api("Ollama", 500, R"({"error":"boom"})")},
  };
  for (const auto& c : cases) {
    FakeModelService svc("POST", "/api/chat", c.status, c.body);
    auto r = OllamaProvider({.base_url = svc.base(), .model = "llama3"}).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.expected);
  }
  for (std::string body : {R"({"done":true})", R"({"message":{"content":null}})", "<html>"}) {
    FakeModelService svc("POST", "/api/chat", 200, body);
    auto r = OllamaProvider({.base_url = svc.base(), .model = "m"}).complete("s", "u");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), ErrorKind::ParseError);
    EXPECT_TRUE(r.error().text().starts_with("Ollama response: ")) << r.error().text();
  }
  FakeModelService empty("POST", "/api/chat", 200, R"({"message":{"content":""}})");
  auto e = OllamaProvider({.base_url = empty.base(), .model = "m"}).complete("s", "u");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(*e, "");

  // Nobody listening: the text names the address as configured, trailing slash included.
  std::string base = "http://127.0.0.1:" + std::to_string(mv::test::closed_port()) + "/";
  auto down = OllamaProvider({.base_url = base, .model = "m"}).complete("s", "u");
  ASSERT_FALSE(down.has_value());
  EXPECT_EQ(down.error(), MavrelError::network("Cannot connect to Ollama at " + base +
                                               ". Is the server running? Start it with: ollama serve"));
  auto blank = OllamaProvider({.base_url = "", .model = "m"}).complete("s", "u");
  ASSERT_FALSE(blank.has_value());
  EXPECT_EQ(blank.error().kind(), ErrorKind::NetworkError);
  EXPECT_FALSE(blank.error().text().starts_with("Cannot connect"));

  mv::test::RawServer dropping;
  auto d = OllamaProvider({.base_url = dropping.base(), .model = "m"}).complete("s", "u");
  ASSERT_FALSE(d.has_value());
  EXPECT_EQ(d.error().kind(), ErrorKind::NetworkError);

  auto ocr = OllamaProvider({.base_url = base, .model = "m"}).ocr("i", "d", "application/pdf");
  ASSERT_FALSE(ocr.has_value());
  EXPECT_EQ(ocr.error(), MavrelError::config(mv::llm::kOcrNeedsClaude));
}
