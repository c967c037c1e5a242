#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "shell/asset_table.h"

namespace {

using mv::shell::Asset;
using mv::shell::AssetTable;
using mv::shell::serve_asset;

std::string brotli(const std::string& in) {
  std::string out(BrotliEncoderMaxCompressedSize(in.size()) + 16, '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                                    reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

struct Fixture {
  std::vector<std::string> stored;
  std::vector<Asset> assets;
  std::vector<std::string_view> hashes{"'sha256-abc='"};
  AssetTable table() const { return AssetTable{assets, hashes}; }
};

Fixture fixture() {
  Fixture f;
  const std::vector<std::pair<std::string, std::string>> files{
      {"/index.html", "<!doctype html>entry"},
      {"/about.html", "about"},
      {"/docs/index.html", "docs"},
      {"/assets/app.js", "console.log(1)"},
      {"/assets/site.css", "body{}"},
      {"/favicon.png", std::string("\x89PNG\r\n", 6)},
  };
  f.stored.reserve(files.size());
  for (const auto& [path, content] : files) f.stored.push_back(brotli(content));
  for (std::size_t i = 0; i < files.size(); ++i) f.assets.push_back(Asset{files[i].first, f.stored[i]});
  // Asset keys must outlive the table: keep them in static storage for the fixture's life.
  static std::vector<std::string> keys;
  keys.clear();
  for (const auto& [path, content] : files) keys.push_back(path);
  for (std::size_t i = 0; i < files.size(); ++i) f.assets[i].path = keys[i];
  return f;
}

const std::string kPolicy =
    "default-src 'self'; script-src 'self' 'sha256-abc='; style-src 'self' 'unsafe-inline'; connect-src 'self' "
    "https://api.anthropic.com https://api.groq.com http://localhost:11434 https://mavrel.torvexa.com "
    "https://account.mavrel.torvexa.com https://proxy.mavrel.torvexa.com; img-src 'self' data:; font-src 'self'";

TEST(Assets, RequestPathsAndFallbacks) {
  const Fixture f = fixture();
  struct Case {
    const char* request;
    const char* served;
    const char* type;
    bool policy;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/assets/app.js", "/assets/app.js", "text/javascript", false},
      {"/assets/site.css", "/assets/site.css", "text/css", false},
      {"/favicon.png", "/favicon.png", "image/png", false},
      {"/about", "/about.html", "text/html", true},
      {"/docs", "/docs/index.html", "text/html", true},
      {"/docs/", "/docs/index.html", "text/html", true},
      {"/assets/a%70p.js", "/assets/app.js", "text/javascript", false},
      {"/no/such/route", "/index.html", "text/html", true},
      {"/assets/missing.js", "/index.html", "text/html", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> log;
    auto served = serve_asset(f.table(), c.request, [&](const std::string& l) { log.push_back(l); });
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.served) << c.request;
    EXPECT_EQ(served->content_type, c.type) << c.request;
    EXPECT_EQ(served->content_security_policy.has_value(), c.policy) << c.request;
    if (c.policy) {
      EXPECT_EQ(*served->content_security_policy, kPolicy) << c.request;
    }
  }
  auto js = serve_asset(f.table(), "/assets/app.js");
  EXPECT_EQ(js->bytes, "console.log(1)");
}

TEST(Assets, EachMissIsLoggedWithTheNextFallback) {
  const Fixture f = fixture();
  std::vector<std::string> log;
  serve_asset(f.table(), "/x", [&](const std::string& l) { log.push_back(l); });
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find("trying x.html"), std::string::npos);
  EXPECT_NE(log[2].find("trying index.html"), std::string::npos);
}

TEST(Assets, CorruptStoredBytesAreNotServed) {
  const std::string junk = "not brotli at all";
  const Asset assets[] = {{"/index.html", junk}};
  EXPECT_FALSE(serve_asset(AssetTable{assets, {}}, "/"));
  EXPECT_FALSE(mv::shell::brotli_decompress(junk));
}

TEST(Assets, PolicyWithoutHashesLeavesScriptSrcAsConfigured) {
  EXPECT_EQ(mv::shell::content_security_policy({}).substr(0, 40), "default-src 'self'; script-src 'self'; s");
}

std::string sha256_base64(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
  std::string b64(64, '\0');
  b64.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), digest, static_cast<int>(len))));
  return b64;
}

// The page as the program embeds it.
TEST(EmbeddedPage, EntryDocumentAndScriptHash) {
  const AssetTable table = mv::shell::embedded_assets();
  auto entry = serve_asset(table, "/");
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->bytes.find("<title>Mavrel Vuvod</title>"), std::string::npos);
  EXPECT_NE(entry->bytes.find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_NE(entry->bytes.find("<div id=\"cm-portal-root\"></div>"), std::string::npos);
  EXPECT_NE(entry->bytes.find("href=\"/favicon.png\""), std::string::npos);

  // The entry script and the scripts it loads later (the editor and its languages) each have
  // their hash in the table and in the entry document's policy.
  ASSERT_FALSE(table.script_hashes.empty());
  std::size_t scripts = 0;
  bool entry_loads_a_script = false;
  for (const auto& a : table.assets) {
    if (!a.path.ends_with(".js")) continue;
    ++scripts;
    auto js = serve_asset(table, a.path);
    ASSERT_TRUE(js);
    const std::string hash = "'sha256-" + sha256_base64(js->bytes) + "'";
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_NE(std::find(table.script_hashes.begin(), table.script_hashes.end(), hash), table.script_hashes.end())
        << a.path;
    EXPECT_NE(entry->content_security_policy->find(" " + hash), std::string::npos) << a.path;
    if (entry->bytes.find(std::string(a.path)) != std::string::npos) entry_loads_a_script = true;
  }
  EXPECT_EQ(scripts, table.script_hashes.size());
  EXPECT_TRUE(entry_loads_a_script);
  EXPECT_NE(entry->content_security_policy->find("script-src 'self' '"), std::string::npos);
  EXPECT_TRUE(serve_asset(table, "/favicon.png"));
}

}  // namespace
