#include "modules/transcription/stt_http.h"

#include <curl/curl.h>


namespace mv::transcription {
namespace {

struct Transfer {
  std::string body;
  bool headers_done = false;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->headers_done = true;
  t->body.append(data, size * n);
  return size * n;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  // The blank line ends a reply head (an interim 100 reply has one too; a later status line
  // starts a new head).
  if (line.starts_with("HTTP/")) t->headers_done = false;
  if (line == "\r\n" || line == "\n") t->headers_done = true;
  return size * n;
}

class CurlClient final : public SttHttpClient {
 public:
  explicit CurlClient(long timeout) : timeout_(timeout) {}

  std::expected<HttpReply, HttpFailure> post_multipart(const std::string& url, const std::string& bearer,
                                                       const std::vector<FormField>& form) const override {
    for (unsigned char c : bearer) {
      if (c < 0x20 || c == 0x7F) return std::unexpected(HttpFailure{HttpFailure::Stage::Send, "invalid header value"});
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::unexpected(HttpFailure{HttpFailure::Stage::Build, "curl_easy_init failed"});
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl.get()), &curl_mime_free);
    for (const auto& f : form) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, f.name.c_str());
      curl_mime_data(part, f.data.data(), f.data.size());
      if (f.filename) curl_mime_filename(part, f.filename->c_str());
      if (f.content_type) {
        CURLcode rc = curl_mime_type(part, f.content_type->c_str());
        if (rc != CURLE_OK) return std::unexpected(HttpFailure{HttpFailure::Stage::Part, curl_easy_strerror(rc)});
      }
    }
    std::string auth = "Authorization: Bearer " + bearer;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, auth.c_str()),
                                                                        &curl_slist_free_all);
    Transfer t;
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout_);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl.get(), CURLOPT_TCP_KEEPALIVE, 1L);
    CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK) {
      std::string text = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
      return std::unexpected(HttpFailure{t.headers_done ? HttpFailure::Stage::Body : HttpFailure::Stage::Send, text});
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return HttpReply{static_cast<std::uint16_t>(status), std::move(t.body)};
  }

 private:
  long timeout_;
};

}  // namespace

std::expected<std::shared_ptr<SttHttpClient>, std::string> make_stt_http_client(long timeout_seconds) {
  // libcurl sets itself up on first use (thread-safe in the versions we build against).
  return std::make_shared<CurlClient>(timeout_seconds);
}

}  // namespace mv::transcription
