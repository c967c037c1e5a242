#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The page's files, compiled into the program Brotli-compressed, and how a request of the web
// view for the page's origin is answered from them.
namespace mv::shell {

struct Asset {
  std::string_view path;    // "/index.html", "/assets/index-….js", …
  std::string_view stored;  // Brotli-compressed bytes
};

struct AssetTable {
  std::span<const Asset> assets;
  // Content-security hash sources of the page's scripts ("'sha256-…'"), added to script-src.
  std::span<const std::string_view> script_hashes;
};

// The table built from the page at build time (generated source, library mv_page_assets).
AssetTable embedded_assets();

struct ServedAsset {
  std::string path;                                    // the key finally used, after the fallbacks
  std::string content_type;                            // follows the extension
  std::string bytes;                                   // uncompressed
  std::optional<std::string> content_security_policy;  // HTML documents only
};

// The content type for a file name, by its extension.
std::string content_type_for(std::string_view path);

// The policy sent with HTML documents: the configured directives, with `script_hashes` added
// to script-src.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

// Answers a request path ("/", "/assets/x.js", "/some/route"): one trailing "/" removed,
// percent escapes decoded, the leading "/" removed, "" → "index.html"; a missing key falls back
// to path + ".html", path + "/index.html" and then "index.html". Each miss is reported through
// `log`. None only when even the entry document is missing or a stored file is corrupt.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path,
                                       const std::function<void(const std::string&)>& log = {});

// Brotli decompression of one stored file; none when the data is corrupt.
std::optional<std::string> brotli_decompress(std::string_view stored);

}  // namespace mv::shell
