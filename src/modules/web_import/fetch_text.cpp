/*
 * Downloads a page and reduces it to plain text. The address is trimmed and given a scheme if it
 * has none, a client with fixed limits sends one GET request, and the body is decoded to UTF-8
 * before anything reads it. Failures come back as errors of different kinds, depending on the step
 * that failed.
 */
#include "modules/web_import/fetch_text.h"

#include <chrono>

#include "core/try.h"
#include "modules/web_import/html_text.h"
#include "platform/http_client.h"

namespace mv::web_import {

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

core::Result<std::string> fetch_url_text(const std::string& url_arg) {
  std::string url = trim(url_arg);
  if (url.empty()) return core::fail(core::MavrelError::internal("No URL provided"));
  if (!url.starts_with("http://") && !url.starts_with("https://")) url = "https://" + url;

  auto client = platform::HttpClient::create({.name = "web import",
                                              .total_timeout = std::chrono::seconds(20),
                                              .max_redirects = 5,
                                              .max_body_bytes = std::size_t{10} << 20,
                                              .user_agent = kUserAgent});
  if (!client) return core::fail(core::MavrelError::internal("Failed to create HTTP client: " + client.error().text()));

  auto reply = MV_TRY((*client)->send(platform::HttpRequest::get(url)));
  // The reply can arrive while its body breaks off, so this is checked apart from the send itself.
  if (reply.body_error)
    return core::fail(core::MavrelError::network("Failed to read response body: " + *reply.body_error));

  std::string charset;
  if (auto ct = reply.header("Content-Type")) charset = charset_of(*ct);
  // Decoded before the status check because the error for a failed status is built from this text
  // too. Without a Content-Type the charset is empty, which means UTF-8.
  std::string body = decode_body(reply.body, charset);
  if (!reply.ok()) return core::fail(core::api_error_from_body("WebImport", reply.status, body));
  return html_to_text(body);
}

}  // namespace mv::web_import
