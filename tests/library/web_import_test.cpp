// fetch_url_text and its text extraction, against fake pages on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "core/error.h"
#include "lib/command_table.h"
#include "lib/runtime.h"
#include "modules/web_import/fetch_text.h"
#include "modules/web_import/html_text.h"
#include "support/command_answer.h"
#include "support/fake_server.h"

namespace {

using mv::core::ErrorKind;
using mv::web_import::fetch_url_text;
using mv::web_import::html_to_text;
using mv::web_import::remove_tag_blocks;

TEST(HtmlToText, Extraction) {
  struct Case {
    std::string html;
    std::string text;
  } cases[] = {
      {"<html><head><style>p { color: red; }</style></head><body><script>if (a < b) { x = '<p>'; }</script>"
       "<p>Salt&amp;Pepper</p></body></html>",
       "Salt&Pepper"},
      {"<p>Salt &amp; Pepper</p>", "Salt & Pepper"},
      {"a<b", "a"},
      {"one > two", "one two"},
      {"&lt;word&gt;", "<word>"},
      {"&amp;quot;", "\""},
      {"&amp;lt;b&amp;gt;", "<b>"},  // decoded twice; the tag pass is over
      {"&#39;x&#039; &copy; &#8364;", "'x' &copy; &#8364;"},
      {"before<script>alert(1)", "before"},
      {"a<SCRIPT type=x>bad</Script>b<StYlE>c</sTyLe>d", "abd"},
      {"a<scripts>x</script>b", "ab"},  // a plain prefix opens a block too
      {"<div>\n\t<span> </span>\r\n</div>", ""},
      {"  x\u00a0\u2003y\n\nz  ", "x y z"},
      {"&nbsp;lead", "lead"},
  };
  for (const auto& k : cases) EXPECT_EQ(html_to_text(k.html), k.text) << k.html;
}

TEST(HtmlToText, CutsAt12000Characters) {
  std::string exact(12000, 'a');
  EXPECT_EQ(html_to_text(exact), exact);
  EXPECT_EQ(html_to_text(exact + "b"), exact);
  // A character outside the Basic Multilingual Plane counts as one.
  std::string emoji;
  for (int i = 0; i < 12001; ++i) emoji += "\xF0\x9F\x98\x80";
  std::string got = html_to_text(emoji);
  EXPECT_EQ(got.size(), 12000u * 4);
  // Collapsing comes first: 6,000 words with single spaces are 12,000 characters before the cut.
  std::string words;
  for (int i = 0; i < 7000; ++i) words += "x   ";
  std::string w = html_to_text(words);
  EXPECT_EQ(w.size(), 12000u);
  EXPECT_EQ(w.back(), ' ');
}

TEST(RemoveTagBlocks, Blocks) {
  EXPECT_EQ(remove_tag_blocks("a<script>b</script>c<script>d</script>e", "script"), "ace");
  EXPECT_EQ(remove_tag_blocks("a<!-- <script> -->b</script>c", "script"), "a<!-- c");
  EXPECT_EQ(remove_tag_blocks("no blocks", "style"), "no blocks");
  EXPECT_EQ(remove_tag_blocks("x<style>", "style"), "x");
}

TEST(DecodeBody, Charsets) {
  using mv::web_import::charset_of;
  using mv::web_import::decode_body;
  EXPECT_EQ(charset_of("text/html; charset=ISO-8859-1"), "ISO-8859-1");
  EXPECT_EQ(charset_of("text/html;Charset=\"utf-8\""), "utf-8");
  EXPECT_EQ(charset_of("text/html"), "");
  EXPECT_EQ(decode_body("caf\xe9", "ISO-8859-1"), "caf\xC3\xA9");
  EXPECT_EQ(decode_body("caf\xe9", ""), "caf\xEF\xBF\xBD");
  EXPECT_EQ(decode_body("ok \xC3\xA9", "no-such-charset"), "ok \xC3\xA9");
}

TEST(FetchUrlText, AgainstAFakeServer) {
  mv::test::FakeServer srv;
  srv.answer("GET", "/page", 200, "<html><body><h1>Acme &amp; Co</h1><p>Arbo   dienst</p></body></html>", "text/html");
  srv.answer("GET", "/missing", 404, "<html><body>Not here</body></html>", "text/html");
  srv.answer("GET", "/broken", 500, R"({"error":{"message":"upstream down"}})", "application/json");
  srv.answer("GET", "/latin", 200, "<p>caf\xe9</p>", "text/html; charset=ISO-8859-1");
  srv.start();

  auto ok = fetch_url_text(" " + srv.base() + "/page\n");
  ASSERT_TRUE(ok) << mv::core::describe_error(ok.error());
  EXPECT_EQ(*ok, "Acme & Co Arbo dienst");
  auto seen = srv.requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].path, "/page");
  EXPECT_EQ(seen[0].header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
            "Safari/537.36");

  auto missing = fetch_url_text(srv.base() + "/missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), mv::core::MavrelError::api("WebImport", 404, "<html><body>Not here</body></html>"));

  auto broken = fetch_url_text(srv.base() + "/broken");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), mv::core::MavrelError::api("WebImport", 500, "upstream down"));

  auto latin = fetch_url_text(srv.base() + "/latin");
  ASSERT_TRUE(latin);
  EXPECT_EQ(*latin, "caf\xC3\xA9");
}

TEST(FetchUrlText, AddressesAndTransportFailures) {
  auto empty = fetch_url_text(" \t ");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), mv::core::MavrelError::internal("No URL provided"));

  // A bare host is fetched over HTTPS: against a plain HTTP listener that fails in TLS.
  mv::test::FakeServer srv;
  srv.answer("GET", "/", 200, "hello", "text/html");
  srv.start();
  std::string bare = srv.base().substr(std::string("http://").size());
  auto tls = fetch_url_text("  " + bare + "  ");
  ASSERT_FALSE(tls);
  EXPECT_EQ(tls.error().kind(), ErrorKind::NetworkError);

  // A scheme in capitals gets a second scheme in front and is no usable address.
  auto caps = fetch_url_text("HTTP://" + bare);
  ASSERT_FALSE(caps);
  EXPECT_EQ(caps.error().kind(), ErrorKind::NetworkError);

  // Nothing listens here any more.
  std::string gone = srv.base();
  srv.stop();
  auto refused = fetch_url_text(gone + "/");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::NetworkError);
}

TEST(FetchUrlText, FollowsAtMostFiveRedirects) {
  mv::test::FakeServer srv;
  for (int i = 1; i <= 6; ++i) {
    std::string next = i == 6 ? "/final" : "/r" + std::to_string(i + 1);
    srv.server().Get("/r" + std::to_string(i), [next](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", next);
    });
  }
  srv.answer("GET", "/final", 200, "<b>arrived</b>", "text/html");
  srv.start();
  auto five = fetch_url_text(srv.base() + "/r2");  // r2..r6 then final: five redirects
  ASSERT_TRUE(five) << mv::core::describe_error(five.error());
  EXPECT_EQ(*five, "arrived");
  auto six = fetch_url_text(srv.base() + "/r1");
  ASSERT_FALSE(six);
  EXPECT_EQ(six.error().kind(), ErrorKind::NetworkError);
}

TEST(FetchUrlText, AHugePageIsCutAtTheLimit) {
  mv::test::FakeServer srv;
  constexpr std::size_t kTotal = std::size_t{50} << 20;
  auto sent = std::make_shared<std::atomic<std::size_t>>(0);
  srv.server().Get("/huge", [sent](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/html", [sent](std::size_t, httplib::DataSink& sink) {
      static const std::string chunk = [] {
        std::string c;
        while (c.size() < std::size_t{64} * 1024) c += "<p>word</p> ";
        return c;
      }();
      if (sent->load() >= kTotal) {
        sink.done();
        return true;
      }
      if (!sink.write(chunk.data(), chunk.size())) return false;
      *sent += chunk.size();
      return true;
    });
  });
  srv.start();
  auto text = fetch_url_text(srv.base() + "/huge");
  ASSERT_TRUE(text) << mv::core::describe_error(text.error());
  EXPECT_EQ(text->size(), 12000u);
  EXPECT_EQ(text->substr(0, 10), "word word ");
  // The client stopped reading near 10 MiB; the server never got to send the whole page.
  EXPECT_LT(sent->load(), kTotal);
}

TEST(FetchUrlText, ThroughTheCommandTable) {
  mv::lib::App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  auto a = mv::test::answer(app, "fetch_url_text", {{"url", ""}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, (nlohmann::json{{"type", "InternalError"}, {"message", "No URL provided"}}));
}

}  // namespace
