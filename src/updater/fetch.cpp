/*
 * Fetches over HTTPS with libcurl, blocking the calling thread until the transfer ends.
 * https_stream hands the body piece by piece to a callback, and https_get builds on it to collect
 * the body in a string. Both libcurl callbacks share one Transfer on the stack of https_stream,
 * where they note why they stopped a transfer, so that the caller gets that reason in place of
 * libcurl's general error.
 */
#include "updater/fetch.h"

#include <curl/curl.h>

#include <memory>

namespace mv::updater {

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
  CURL* curl;
  const Request* request;
  const BodyFn* on_body;
  std::optional<std::string> body_error;  // what `on_body` refused with
  curl_off_t received = 0;
  // Starts at construction, so time spent connecting counts towards the stall limit too.
  Clock::time_point last_byte = Clock::now();
  bool stalled = false;
};

bool successful(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status >= 200 && status <= 299;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->last_byte = Clock::now();
  // The body of an error answer is consumed but dropped: a 404 ends as a completed transfer with
  // its status, and neither callback sees its bytes.
  if (!successful(t->curl)) return n;
  if (t->request->on_chunk) {
    // libcurl reports -1 when the server gave no length, which becomes an empty total.
    curl_off_t total = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    t->request->on_chunk(n,
                         total >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total)) : std::nullopt);
  }
  if (auto refused = (*t->on_body)(std::string_view(data, n))) {
    t->body_error = std::move(refused);
    // Makes curl_easy_perform fail; https_stream then returns the text kept in body_error.
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// Called about once a second even while nothing arrives: ends a transfer that has received
// nothing for the stall limit.
int on_progress(void* user, curl_off_t, curl_off_t now_received, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  const auto now = Clock::now();
  if (now_received != t->received) {
    t->received = now_received;
    t->last_byte = now;
    return 0;
  }
  if (now - t->last_byte >= t->request->stall_limit) {
    t->stalled = true;
    // A non-zero return aborts the transfer, and the flag tells this abort from other failures.
    return 1;
  }
  return 0;
}

}  // namespace

// Names the largest unit that divides the limit evenly: 120000 ms gives "2 minutes", 90000 gives
// "90 seconds" and 1500 gives "1500 milliseconds".
std::string stall_error(std::chrono::milliseconds limit) {
  using namespace std::chrono;
  auto plural = [](long long n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
  std::string span;
  if (limit.count() % 60000 == 0)
    span = plural(duration_cast<minutes>(limit).count(), "minute");
  else if (limit.count() % 1000 == 0)
    span = plural(duration_cast<seconds>(limit).count(), "second");
  else
    span = plural(limit.count(), "millisecond");
  return "The download stopped: no data arrived for " + span;
}

std::expected<long, std::string> https_stream(const Request& request, const BodyFn& on_body) {
  // Initialised once, even when several threads arrive together; a failure is remembered and
  // refuses later calls as well.
  static const bool global = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!global) return std::unexpected(std::string("could not start the HTTP client"));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::unexpected(std::string("could not start the HTTP client"));
  // libcurl does not copy the list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()), &curl_slist_free_all);

  Transfer transfer{.curl = curl.get(), .request = &request, .on_body = &on_body};
  char error[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are held to HTTPS as well, so a server cannot send the transfer on to plain HTTP.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // No total time-out (a large package on a slow line takes long); a transfer that receives
  // nothing for the stall limit ends, and keep-alive probes notice a peer that is gone.
  curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
  // libcurl calls the progress function only with this set to 0; without it no stall would be
  // noticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(c);
  // The callbacks' own reasons come first, since both also leave rc as an error with a less
  // telling text.
  if (transfer.stalled) return std::unexpected(stall_error(request.stall_limit));
  if (transfer.body_error) return std::unexpected(std::move(*transfer.body_error));
  if (rc != CURLE_OK) return std::unexpected(std::string(error[0] ? error : curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Any status counts as success here, so callers must check for 2xx themselves.
  return status;
}

std::expected<FetchResult, std::string> https_get(const std::string& url, const std::string& accept,
                                                  const std::string& ca_file, std::chrono::milliseconds stall_limit) {
  FetchResult result;
  auto status = https_stream(Request{.url = url, .accept = accept, .ca_file = ca_file, .stall_limit = stall_limit},
                             [&](std::string_view piece) -> std::optional<std::string> {
                               result.body.append(piece);
                               return std::nullopt;
                             });
  // A transfer that breaks off midway yields only the error; the part already collected is
  // discarded.
  if (!status) return std::unexpected(std::move(status.error()));
  result.status = *status;
  return result;
}

}  // namespace mv::updater
