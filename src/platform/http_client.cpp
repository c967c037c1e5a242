/*
 * Performs blocking HTTP transfers on pooled libcurl handles. A request's headers are checked
 * before a handle is taken. The handle is then configured from the client options and the request,
 * and the transfer runs on the calling thread. While it runs, the callbacks fill one Transfer on
 * the stack with headers, body and status. Afterwards libcurl's result and that Transfer together
 * decide whether the caller gets a response or an error. The handle pool is the state that
 * concurrent requests share, and a mutex guards it.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "lib/runtime.h"

namespace mv::platform {

namespace {

// libcurl's process-wide initialisation, done once before the first handle.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Limits idle handles only, not parallel requests: if 20 transfers overlap, 20 handles exist, and
// as they finish 16 are kept and 4 are cleaned up.
constexpr std::size_t kPoolLimit = 16;

// Folds only A to Z, so the result does not depend on the locale. Bytes above 0x7f must match
// exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Accepts only the token characters of HTTP, so a name can hold no colon, space or line break that
// would change how the header line is read.
bool valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    // The zero test is needed because strchr also finds the terminating NUL of its string, which
    // would let a NUL byte pass as a token character.
    if (!token || c == 0) return false;
  }
  return true;
}

// Owns the header list. libcurl reads it during the transfer without copying it, so it has to
// outlive curl_easy_perform.
struct CurlSlist {
  curl_slist* list = nullptr;
  ~CurlSlist() { curl_slist_free_all(list); }
  bool append(const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list as it was. Assigning the
    // result straight to list would lose that list and leak it.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) return false;
    list = next;
    return true;
  }
};

struct CurlMime {
  curl_mime* mime = nullptr;
  ~CurlMime() { curl_mime_free(mime); }
};

// What one transfer collects while it runs.
struct Transfer {
  // Filled by on_header and on_body, then moved out to the caller by perform.
  HttpResponse response;
  std::optional<std::size_t> cap;
  bool cap_hit = false;
  // True once the blank line after the current header block has been seen. Each new status line
  // sets it back to false.
  bool head_complete = false;
  long last_status = 0;
};

// Appends to the body up to the cap. With a cap of 10 and 8 bytes stored, a chunk of 5 leaves room
// for 2: those are kept, truncated is set and 0 is returned, which libcurl reports as
// CURLE_WRITE_ERROR. A body of exactly 10 bytes is not truncated, because only n > room counts as
// overflow.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t->cap) {
    std::size_t room = *t->cap > t->response.body.size() ? *t->cap - t->response.body.size() : 0;
    if (n > room) {
      t->response.body.append(data, room);
      t->response.truncated = true;
      // Lets perform tell this deliberate stop from a real write error, since both arrive as the
      // same curl code.
      t->cap_hit = true;
      return 0;  // stops the transfer; not a failure
    }
  }
  t->response.body.append(data, n);
  return n;
}

// libcurl passes one complete header line per call, including the status line and the closing
// blank line. Returning anything other than n would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new reply begins (after a redirect or an interim 1xx reply).
    t->response.headers.clear();
    t->head_complete = false;
    auto sp = line.find(' ');
    long code = 0;
    // Reads the digits after the first space: "HTTP/1.1 404 Not Found" gives 404, and "HTTP/2 200"
    // gives 200. Without a space or digits the code stays 0.
    if (sp != std::string_view::npos) {
      for (std::size_t i = sp + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        code = code * 10 + (line[i] - '0');
      }
    }
    t->last_status = code;
  } else if (line.empty()) {
    t->head_complete = true;
  } else {
    auto colon = line.find(':');
    // A line without a colon is skipped without ending the transfer.
    if (colon != std::string_view::npos) {
      std::string_view name = line.substr(0, colon);
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      t->response.headers.push_back({std::string(name), std::string(value)});
    }
  }
  return n;
}

// CURLE_OPERATION_TIMEDOUT covers the connect, total and idle limits alike, so callers see one
// Timeout kind for all three.
HttpFailure classify(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::Timeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::InvalidRequest;
    default:
      return HttpFailure::Other;
  }
}

// Prefers the detailed message of this transfer and falls back to the general text for the code
// when libcurl wrote none. The buffer must therefore start out empty.
std::string curl_text(CURLcode code, const char* errbuf) {
  if (errbuf != nullptr && errbuf[0] != '\0') {
    std::string s(errbuf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  return curl_easy_strerror(code);
}

}  // namespace

bool valid_header_value(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (ascii_iequal(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::post_json(std::string url, std::string json_text) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers.push_back({"Content-Type", "application/json"});
  r.body = std::move(json_text);
  return r;
}

// Handles in use are absent from the pool, and the destructor frees only pooled ones, so the
// client must outlive its running requests. The mutex and pool are mutable because the const
// perform borrows and returns handles.
struct HttpClient::Impl {
  HttpClientOptions options;
  mutable std::mutex mu;
  mutable std::vector<CURL*> pool;

  ~Impl() {
    for (CURL* h : pool) curl_easy_cleanup(h);
  }

  // A handle from the pool (its connections are kept), or a new one.
  CURL* acquire() const {
    {
      std::lock_guard lock(mu);
      if (!pool.empty()) {
        // Takes the handle returned last, whose connections are the likeliest to be still open.
        CURL* h = pool.back();
        pool.pop_back();
        return h;
      }
    }
    return curl_easy_init();
  }

  void release(CURL* h) const {
    {
      std::lock_guard lock(mu);
      if (pool.size() < kPoolLimit) {
        pool.push_back(h);
        return;
      }
    }
    curl_easy_cleanup(h);
  }
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpClient::~HttpClient() = default;

const HttpClientOptions& HttpClient::options() const { return impl_->options; }

core::Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpClientOptions options) {
  global_init();
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  // Creating one handle now reports a libcurl failure here and not at the first request. It goes
  // into the pool, so that request uses it.
  CURL* first = curl_easy_init();
  if (first == nullptr) return core::fail(core::MavrelError::network("libcurl could not create a handle"));
  impl->pool.push_back(first);
  // The constructor is private, so make_shared could not call it.
  return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

core::Result<std::shared_ptr<HttpClient>> LazyHttpClient::get(const HttpClientOptions& options) {
  // The lock is held while the client is built, so concurrent first callers share one client. The
  // options count only for the call that builds it; later calls get the existing client whatever
  // they pass.
  std::lock_guard lock(mu_);
  if (client_) return client_;
  auto made = HttpClient::create(options);
  if (!made) return made;
  client_ = *made;
  return client_;
}

core::Result<HttpResponse> HttpClient::send(const HttpRequest& request) const {
  // The failure kind is dropped in this conversion; callers that need it use perform directly.
  auto r = perform(request);
  if (!r) return core::fail(r.error().to_error());
  return std::move(*r);
}

std::expected<HttpResponse, HttpError> HttpClient::perform(const HttpRequest& request) const {
  const HttpClientOptions& opt = impl_->options;

  CurlSlist headers;
  bool has_content_type = false;
  for (const auto& h : request.headers) {
    if (!valid_header_name(h.name))
      return std::unexpected(HttpError{HttpFailure::InvalidRequest, "invalid header name"});
    if (!valid_header_value(h.value))
      return std::unexpected(HttpError{HttpFailure::InvalidRequest, "invalid header value"});
    if (ascii_iequal(h.name, "Content-Type")) has_content_type = true;
    // "Name;" is libcurl's way to send a header with an empty value.
    if (!headers.append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value)) {
      return std::unexpected(HttpError{HttpFailure::Other, "out of memory"});
    }
  }
  if (!valid_header_value(opt.user_agent))
    return std::unexpected(HttpError{HttpFailure::InvalidRequest, "invalid header value"});

  CURL* h = impl_->acquire();
  if (h == nullptr) return std::unexpected(HttpError{HttpFailure::Other, "libcurl could not create a handle"});
  // Returns the handle on every exit, early ones included. Locals are destroyed in reverse order,
  // so the mime form declared below is freed before the handle is back in the pool, and the header
  // list outlives the reset.
  struct Release {
    const Impl* impl;
    CURL* h;
    ~Release() {
      curl_easy_reset(h);  // drops the options, keeps the connections
      impl->release(h);
    }
  } release{impl_.get(), h};

  char errbuf[CURL_ERROR_SIZE];
  errbuf[0] = '\0';
  Transfer t;
  t.cap = opt.max_body_bytes;

  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for time-outs, which would be unsafe in a process with
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (opt.max_redirects > 0) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, opt.max_redirects);
  }
  if (opt.connect_timeout)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opt.connect_timeout->count()));
  if (opt.total_timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(opt.total_timeout->count()));
  if (opt.idle_timeout) {
    // libcurl aborts when the speed stays below 1 byte per second for the given time, which
    // amounts to no progress. An idle_timeout of 600 seconds therefore ends a silent transfer
    // after about ten minutes.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(opt.idle_timeout->count()));
  }
  if (opt.tcp_keepalive) {
    curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPIDLE, 60L);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPINTVL, 30L);
  }
  if (!opt.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, opt.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);

  CurlMime mime;
  const bool is_post = request.method == "POST";
  if (!request.multipart.empty()) {
    mime.mime = curl_mime_init(h);
    for (const auto& p : request.multipart) {
      curl_mimepart* part = curl_mime_addpart(mime.mime);
      curl_mime_name(part, p.name.c_str());
      if (p.file) {
        if (curl_mime_filedata(part, p.file->c_str()) != CURLE_OK) {
          return std::unexpected(HttpError{HttpFailure::InvalidRequest, "cannot read file " + p.file->string()});
        }
      } else {
        curl_mime_data(part, p.data.data(), p.data.size());
      }
      // Has to follow curl_mime_filedata, which sets the part's file name to the base name of the
      // path; this call replaces it.
      if (p.filename) curl_mime_filename(part, p.filename->c_str());
      if (!p.content_type.empty()) curl_mime_type(part, p.content_type.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.mime);
    // MIMEPOST makes the request a POST; CUSTOMREQUEST changes only the verb and leaves the form
    // body as it is.
    if (!is_post) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // A name with a colon and no value removes libcurl's own header. Without Expect, a large body
    // is sent at once and does not wait for a 100 Continue reply.
    headers.append("Expect:");
  } else if (request.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    if (request.body) {
      // libcurl keeps this pointer and does not copy the data, which holds because the request
      // outlives the blocking transfer. The explicit size lets the body contain NUL bytes.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      headers.append("Expect:");
    } else if (is_post) {
      // A POST without a body needs a size of zero, or libcurl would fetch the data through its
      // read callback, which reads standard input by default.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }
    // Without a type of its own libcurl would call the body a form.
    if (!has_content_type) headers.append("Content-Type:");
    if (!is_post) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (is_post) curl_easy_setopt(h, CURLOPT_POST, 1L);
  }
  // Set last, because the branches above may still append to the list and an append to an empty
  // list changes its head.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);

  CURLcode code;
  {
    // The transfer waits on the peer (a model may take minutes): on a worker of the runtime it
    // holds no worker meanwhile.
    lib::Runtime::Wait wait;
    code = curl_easy_perform(h);
  }

  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  char* effective = nullptr;
  curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
  if (effective != nullptr) t.response.effective_url = effective;
  // Falls back to the code parsed from the last status line when libcurl reports none.
  if (status <= 0) status = t.last_status;
  t.response.status = static_cast<std::uint16_t>(std::clamp<long>(status, 0, 65535));

  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && t.cap_hit)) return std::move(t.response);

  // A failure after the final head arrived is a failure to read the body: the reply stands.
  bool final_head = t.head_complete && t.last_status >= 200 &&
                    !(t.last_status >= 300 && t.last_status < 400 && opt.max_redirects > 0 &&
                      t.response.header("Location").has_value());
  // A 200 whose connection drops halfway is returned with its partial body and body_error. A 302
  // with a Location is not final while redirects are followed, so running out of redirects is an
  // error. An interim 100 fails the >= 200 test.
  if (final_head) {
    t.response.body_error = curl_text(code, errbuf);
    return std::move(t.response);
  }
  return std::unexpected(HttpError{classify(code), curl_text(code, errbuf)});
}

}  // namespace mv::platform
