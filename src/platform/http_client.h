#pragma once

// HTTP client on libcurl.
//
// A client is a named configuration (time-outs, redirects, body cap) with a pool of
// connections; it is thread-safe, so one client may serve any number of requests at once.
// Keep a client for as long as its connections should be reused: shared clients live in
// `mv::lib::ManagedState`, a client made for one call is dropped after it.
//
//   auto client = mv::platform::HttpClient::create({.name = "web import",
//                                                   .total_timeout = std::chrono::seconds(20),
//                                                   .max_redirects = 5,
//                                                   .max_body_bytes = 10 << 20});
//   if (!client) return fail(client.error());               // NetworkError
//   auto reply = (*client)->send(mv::platform::HttpRequest::get(url));
//   if (!reply) return fail(reply.error());                 // NetworkError with curl's text
//   if (!reply->ok()) ...                                   // reply->status, reply->body
//
//   HttpRequest::post_json(url, body_text) sends a JSON body; `multipart` sends a form, file
//   parts streamed from disk:
//   HttpRequest req{.method = "POST", .url = url};
//   req.headers.push_back({"Authorization", "Bearer " + key});
//   req.multipart.push_back({.name = "file", .file = path, .content_type = "audio/mpeg"});
//   req.multipart.push_back({.name = "model", .data = "whisper"});
//
// Header values are checked before anything is sent: a value holding CR, LF, NUL or another
// control character (tab excepted) fails with NetworkError "invalid header value". Only http
// and https addresses are used, also for redirects. TLS peers are always verified.
//
// A request made on a worker of the task runtime waits as a `lib::Runtime::Wait`: while the
// peer takes its time the worker is not one of those that serve commands, so any number of
// slow requests at once never hold up a quick command.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace mv::platform {

struct HttpClientOptions {
  // For diagnostics only.
  std::string name;
  // Time to establish the connection; none = libcurl's default (300 seconds).
  std::optional<std::chrono::milliseconds> connect_timeout;
  // The whole request, from connecting until the body has been read; none = no limit.
  std::optional<std::chrono::milliseconds> total_timeout;
  // Abort when no byte has moved for this long (none = never); model calls use 10 minutes.
  std::optional<std::chrono::seconds> idle_timeout;
  // TCP keep-alive probes on idle connections, so a dead peer is noticed.
  bool tcp_keepalive = true;
  // Redirects followed at most; 0 = redirects are not followed (the 3xx reply is returned).
  long max_redirects = 10;
  // Bodies longer than this are cut there (the reply says `truncated`); none = no cap.
  std::optional<std::size_t> max_body_bytes;
  // Sent as User-Agent when set.
  std::string user_agent;
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// One part of a multipart form: a text value (`data`) or a file read from disk while sending.
struct MultipartPart {
  std::string name;
  std::string data;
  std::optional<std::filesystem::path> file;
  // File name announced for the part; for a file part it defaults to the file's own name.
  std::optional<std::string> filename;
  std::string content_type;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order, after libcurl's own Host and Accept lines.
  std::vector<HttpHeader> headers;
  // A raw body (POST and the like); none = no body.
  std::optional<std::string> body;
  // When not empty, the request is a multipart/form-data form and `body` is not used.
  std::vector<MultipartPart> multipart;

  static HttpRequest get(std::string url);
  // POST with "Content-Type: application/json" and the given JSON text.
  static HttpRequest post_json(std::string url, std::string json_text);
};

struct HttpResponse {
  std::uint16_t status = 0;
  // Headers of the final reply (after redirects), in the order received.
  std::vector<HttpHeader> headers;
  std::string body;
  // The body was longer than the client's cap and was cut there.
  bool truncated = false;
  // The head arrived but reading the body failed: libcurl's text. `body` holds what came.
  std::optional<std::string> body_error;
  // Address of the final reply.
  std::string effective_url;

  bool ok() const { return status >= 200 && status <= 299; }
  // First header of that name, compared without regard to ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// Why a request failed, for callers that tell failures apart (e.g. "server not running").
enum class HttpFailure {
  Connect,         // no connection: refused, unreachable, or the host name did not resolve
  Timeout,         // a time-out of the client
  InvalidRequest,  // the request was refused before sending (bad URL or header value)
  Other,           // anything else: TLS, lost connection, protocol errors
};

struct HttpError {
  HttpFailure kind = HttpFailure::Other;
  std::string text;
  core::MavrelError to_error() const { return core::error_from_http(text); }
};

class HttpClient {
 public:
  // A client with these options; NetworkError when libcurl cannot make a handle.
  static core::Result<std::shared_ptr<HttpClient>> create(HttpClientOptions options = {});

  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // One request; any non-transport outcome (4xx, 5xx included) is a response.
  std::expected<HttpResponse, HttpError> perform(const HttpRequest& request) const;
  // The same, with the failure as NetworkError carrying libcurl's text.
  core::Result<HttpResponse> send(const HttpRequest& request) const;

  const HttpClientOptions& options() const;

  struct Impl;

 private:
  explicit HttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A client built on its first use and kept for the life of its owner; a failed build is not
// kept, so the next call tries again. Hold one in a `mv::lib::ManagedState` type of your own:
//
//   struct WebImportClients { mv::platform::LazyHttpClient client; };
//   auto c = app.state().get<WebImportClients>().client.get(options);
class LazyHttpClient {
 public:
  core::Result<std::shared_ptr<HttpClient>> get(const HttpClientOptions& options);

 private:
  std::mutex mu_;
  std::shared_ptr<HttpClient> client_;
};

// True when the value may stand in a header: no control character but tab.
bool valid_header_value(std::string_view value);

}  // namespace mv::platform
