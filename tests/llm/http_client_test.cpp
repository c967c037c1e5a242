#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "platform/http_client.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

using mv::core::ErrorKind;
using mv::platform::HttpClient;
using mv::platform::HttpClientOptions;
using mv::platform::HttpFailure;
using mv::platform::HttpRequest;

namespace {

std::shared_ptr<HttpClient> make(HttpClientOptions o = {}) {
  auto c = HttpClient::create(std::move(o));
  EXPECT_TRUE(c.has_value());
  return *c;
}

}  // namespace

TEST(HttpClient, GetReturnsStatusHeadersAndBody) {
  mv::test::FakeServer fake;
  fake.server().Get("/thing", [&](const httplib::Request& req, httplib::Response& res) {
    fake.record(req);
    res.status = 418;
    res.set_header("X-Answer", "42");
    res.set_content("short and stout", "text/plain");
  });
  fake.start();

  auto client = make();
  HttpRequest req = HttpRequest::get(fake.base() + "/thing?a=1");
  req.headers.push_back({"x-api-key", "k"});
  auto r = client->send(req);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(r->status, 418);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(r->body, "short and stout");
  EXPECT_EQ(r->header("x-answer").value_or(""), "42");
  EXPECT_EQ(r->header("CONTENT-TYPE").value_or(""), "text/plain");
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].query, "a=1");
  EXPECT_EQ(seen[0].header("x-api-key"), "k");
  EXPECT_FALSE(seen[0].has_header("content-type"));
}

TEST(HttpClient, HeadersGoOutInTheGivenOrder) {
  mv::test::RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  auto client = make();
  auto req = HttpRequest::post_json(raw.base() + "/v1/messages", "{}");
  req.headers = {
      {"x-api-key", "k"}, {"anthropic-version", "2023-06-01"}, {"content-type", "application/json"}, {"x-empty", ""}};
  auto r = client->send(req);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(r->body, "ok");
  auto seen = raw.requests();
  ASSERT_EQ(seen.size(), 1u);
  auto a = seen[0].find("x-api-key: k\r\n");
  auto b = seen[0].find("anthropic-version: 2023-06-01\r\n");
  auto c = seen[0].find("content-type: application/json\r\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(seen[0].find("\r\nx-empty:\r\n"), std::string::npos);  // an empty value is still sent
  EXPECT_EQ(seen[0].find("Expect:"), std::string::npos);
  EXPECT_TRUE(seen[0].ends_with("\r\n\r\n{}"));
}

TEST(HttpClient, PostBodiesAndEmptyPosts) {
  mv::test::FakeServer fake;
  fake.answer("POST", "/json", 200, R"({"ok":true})");
  fake.answer("POST", "/empty", 201, "");
  fake.start();
  auto client = make();

  auto r = client->send(HttpRequest::post_json(fake.base() + "/json", R"({"a":1})"));
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_TRUE(r->ok());
  EXPECT_EQ(r->body, R"({"ok":true})");

  HttpRequest empty{.method = "POST", .url = fake.base() + "/empty"};
  empty.headers.push_back({"Authorization", "Bearer x"});
  auto e = client->send(empty);
  ASSERT_TRUE(e.has_value()) << e.error().text();
  EXPECT_EQ(e->status, 201);

  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, R"({"a":1})");
  EXPECT_EQ(seen[0].header("content-type"), "application/json");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_EQ(seen[1].header("authorization"), "Bearer x");
  EXPECT_FALSE(seen[1].has_header("content-type"));  // no form type invented for an empty POST
}

TEST(HttpClient, ControlCharactersInHeaderValuesAreRefusedBeforeSending) {
  mv::test::FakeServer fake;
  fake.answer("GET", "/", 200, "");
  fake.start();
  auto client = make();
  for (const std::string& bad : {std::string("key\nInjected: 1"), std::string("key\r"), std::string("a\0b", 3),
                                 std::string("esc\x1b"), std::string("del\x7f")}) {
    auto req = HttpRequest::get(fake.base() + "/");
    req.headers.push_back({"x-api-key", bad});
    auto r = client->perform(req);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text, "invalid header value");
    EXPECT_EQ(r.error().kind, HttpFailure::InvalidRequest);
    auto s = client->send(req);
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().kind(), ErrorKind::NetworkError);
    EXPECT_EQ(s.error().text(), "invalid header value");
  }
  // A tab is allowed.
  auto ok = HttpRequest::get(fake.base() + "/");
  ok.headers.push_back({"x-tab", "a\tb"});
  ASSERT_TRUE(client->send(ok).has_value());
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("x-tab"), "a\tb");
}

TEST(HttpClient, TransportFailuresAreClassified) {
  auto client = make({.connect_timeout = std::chrono::seconds(5)});

  auto refused = client->perform(HttpRequest::get("http://127.0.0.1:" + std::to_string(mv::test::closed_port()) + "/"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, HttpFailure::Connect);
  EXPECT_FALSE(refused.error().text.empty());

  for (std::string url : {"/api/me", "", "/chat/completions"}) {
    auto bad = client->send(HttpRequest::get(url));
    ASSERT_FALSE(bad.has_value()) << url;
    EXPECT_EQ(bad.error().kind(), ErrorKind::NetworkError);
  }
  auto scheme = client->perform(HttpRequest::get("file:///etc/passwd"));
  ASSERT_FALSE(scheme.has_value());
  EXPECT_EQ(scheme.error().kind, HttpFailure::InvalidRequest);

  mv::test::RawServer dropping;
  auto dropped = client->send(HttpRequest::get(dropping.base() + "/"));
  ASSERT_FALSE(dropped.has_value());
  EXPECT_EQ(dropped.error().kind(), ErrorKind::NetworkError);
}

TEST(HttpClient, BodyLostAfterTheHeadKeepsTheReply) {
  mv::test::RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
  auto client = make();
  auto r = client->send(HttpRequest::get(raw.base() + "/"));
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(r->status, 200);
  ASSERT_TRUE(r->body_error.has_value());
  EXPECT_FALSE(r->body_error->empty());
}

TEST(HttpClient, TimeOutsEndTheRequest) {
  mv::test::FakeServer fake;
  fake.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    res.set_content("late", "text/plain");
  });
  fake.start();

  auto total = make({.total_timeout = std::chrono::milliseconds(300)});
  auto t = total->perform(HttpRequest::get(fake.base() + "/slow"));
  ASSERT_FALSE(t.has_value());
  EXPECT_EQ(t.error().kind, HttpFailure::Timeout);

  // No byte for a second: the idle limit ends the call although there is no total limit.
  auto idle = make({.idle_timeout = std::chrono::seconds(1)});
  auto i = idle->perform(HttpRequest::get(fake.base() + "/slow"));
  ASSERT_FALSE(i.has_value());
  EXPECT_EQ(i.error().kind, HttpFailure::Timeout);
}

TEST(HttpClient, BodyCapAndRedirectLimit) {
  mv::test::FakeServer fake;
  fake.answer("GET", "/big", 200, std::string(5000, 'x'), "text/plain");
  fake.server().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    int n = std::stoi(req.matches[1]);
    if (n == 0) {
      res.set_content("landed", "text/plain");
    } else {
      res.set_redirect("/hop/" + std::to_string(n - 1));
    }
  });
  fake.start();

  auto capped = make({.max_redirects = 2, .max_body_bytes = 1000});
  auto big = capped->send(HttpRequest::get(fake.base() + "/big"));
  ASSERT_TRUE(big.has_value()) << big.error().text();
  EXPECT_TRUE(big->truncated);
  EXPECT_EQ(big->body.size(), 1000u);

  auto two = capped->send(HttpRequest::get(fake.base() + "/hop/2"));
  ASSERT_TRUE(two.has_value()) << two.error().text();
  EXPECT_EQ(two->body, "landed");
  EXPECT_EQ(two->status, 200);
  EXPECT_TRUE(two->effective_url.ends_with("/hop/0"));

  auto three = capped->send(HttpRequest::get(fake.base() + "/hop/3"));
  ASSERT_FALSE(three.has_value());
  EXPECT_EQ(three.error().kind(), ErrorKind::NetworkError);

  auto none = make({.max_redirects = 0});
  auto r = none->send(HttpRequest::get(fake.base() + "/hop/1"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->status, 302);
}

TEST(HttpClient, MultipartFormStreamsFileParts) {
  mv::test::TempDir dir;
  std::string audio(300000, '\0');
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
  auto path = dir.write("clip.mp3", audio);

  mv::test::FakeServer fake;
  std::string got_file, got_name, got_type, got_model;
  fake.server().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    fake.record(req);
    auto f = req.get_file_value("file");
    got_file = f.content;
    got_name = f.filename;
    got_type = f.content_type;
    got_model = req.get_file_value("model").content;
    res.set_content("{}", "application/json");
  });
  fake.start();

  auto client = make();
  HttpRequest req{.method = "POST", .url = fake.base() + "/upload"};
  req.headers.push_back({"Authorization", "Bearer k"});
  req.multipart.push_back({.name = "file", .file = path, .content_type = "audio/mpeg"});
  req.multipart.push_back({.name = "model", .data = "whisper-large-v3"});
  auto r = client->send(req);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(got_file, audio);
  EXPECT_EQ(got_name, "clip.mp3");
  EXPECT_EQ(got_type, "audio/mpeg");
  EXPECT_EQ(got_model, "whisper-large-v3");
  EXPECT_TRUE(fake.requests()[0].header("content-type").starts_with("multipart/form-data"));

  HttpRequest missing{.method = "POST", .url = fake.base() + "/upload"};
  missing.multipart.push_back({.name = "file", .file = dir / "absent.mp3"});
  EXPECT_FALSE(client->send(missing).has_value());
}

TEST(HttpClient, ReusesConnectionsAndServesManyThreads) {
  mv::test::FakeServer fake;
  fake.answer("GET", "/n", 200, "n", "text/plain");
  fake.start();
  auto client = make();
  ASSERT_TRUE(client->send(HttpRequest::get(fake.base() + "/n")).has_value());
  ASSERT_TRUE(client->send(HttpRequest::get(fake.base() + "/n")).has_value());
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].remote_port, seen[1].remote_port);  // one connection for both

  std::vector<std::thread> threads;
  threads.reserve(8);
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 10; ++j) {
        auto r = client->send(HttpRequest::get(fake.base() + "/n"));
        if (r && r->body == "n") ++ok;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 80);
}
