/*
 * Answers page requests from a table of Brotli-compressed files. `serve_asset` turns the request
 * path into a key, tries a fixed series of fallbacks, unpacks the file found and derives the
 * content type from the key that matched. HTML results also get a policy string, put together from
 * the configured directives and the table's script hashes.
 */
#include "shell/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "config/csp.h"

namespace mv::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "%2F" into the byte 2 * 16 + 15 = 47, a "/". A "%" without two hex digits after it is
// copied unchanged, so malformed input passes through instead of failing.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

const Asset* find(const AssetTable& table, const std::string& key) {
  for (const auto& a : table.assets)
    if (a.path == key) return &a;
  return nullptr;
}

}  // namespace

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
  }};
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // The dot must come after the last slash: "/v1.2/readme" has no extension and gets the generic
  // type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(path.substr(dot));
    // The table is in lower case, so "LOGO.PNG" must be folded to match ".png".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [e, type] : kTypes)
      if (e == ext) return std::string(type);
  }
  return "application/octet-stream";
}

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string out;
  for (const auto& d : config::kContentSecurityPolicy) {
    // The separator goes before each directive but the first, so the policy does not end in "; ".
    if (!out.empty()) out += "; ";
    out += d.name;
    for (auto s : d.sources)
      if (!s.empty()) (out += ' ') += s;
    if (d.name == "script-src")
      for (auto h : script_hashes)
        if (!h.empty()) (out += ' ') += h;
  }
  return out;
}

std::optional<std::string> brotli_decompress(std::string_view stored) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (st == nullptr) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, std::size_t{64} * 1024> buf;
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stored.data());
  std::size_t avail_in = stored.size();
  BrotliDecoderResult r;
  do {
    std::uint8_t* next_out = buf.data();
    std::size_t avail_out = buf.size();
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The output buffer is reused each round; its size minus the space left is what this round
    // produced.
    out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(st);
  // Truncated data ends the loop asking for more input, which counts as corrupt here, and the
  // partial output is discarded.
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path,
                                       const std::function<void(const std::string&)>& log) {
  std::string_view p = request_path;
  // Done before decoding, so just a literal slash is removed here; an escaped "%2F" at the end
  // stays part of the key.
  if (p.ends_with('/')) p.remove_suffix(1);
  std::string path = percent_decode(p);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // "/settings" is looked up as "/settings", "/settings.html", "/settings/index.html" and finally
  // "/index.html", so a route without a file of its own gets the entry document.
  const std::array<std::string, 4> tries{path, path + ".html", path + "/index.html", "index.html"};
  const Asset* asset = nullptr;
  std::string used;
  for (std::size_t i = 0; i < tries.size() && asset == nullptr; ++i) {
    asset = find(table, "/" + tries[i]);
    if (asset != nullptr) {
      used = tries[i];
    } else if (log && i + 1 < tries.size()) {
      log("asset " + tries[i] + " not found; trying " + tries[i + 1]);
    }
  }
  if (asset == nullptr) return std::nullopt;

  auto bytes = brotli_decompress(asset->stored);
  if (!bytes) return std::nullopt;
  // The type follows `used`, not the request: "/settings" answered by index.html must be sent as
  // text/html, with the policy.
  ServedAsset out{std::string(asset->path), content_type_for(used), std::move(*bytes), std::nullopt};
  if (used.ends_with(".html")) out.content_security_policy = content_security_policy(table.script_hashes);
  return out;
}

}  // namespace mv::shell
