#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// HTTPS GETs for the updater, on libcurl: only https addresses, also for redirects; the peer is
// always verified (against the system's authorities, or `ca_file` when given).
namespace mv::updater {

// A transfer that receives no byte for this long is abandoned, as model calls are.
inline constexpr std::chrono::milliseconds kStallLimit = std::chrono::minutes(10);

// Called for every piece of the body as it arrives, with the total from Content-Length when
// the server gave one.
using ChunkFn = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> content_length)>;
// Takes each piece of a successful (2xx) reply's body as it arrives; returning an error text
// abandons the transfer with that text. The body of any other reply is not passed on.
using BodyFn = std::function<std::optional<std::string>(std::string_view piece)>;

struct Request {
  std::string url;
  std::string accept;  // the Accept header
  std::string ca_file;
  std::chrono::milliseconds stall_limit = kStallLimit;
  ChunkFn on_chunk;
};

// Streams the body to `on_body` and answers the reply's HTTP status. Fails with libcurl's error
// text, the text `on_body` gave, or the stall text when no byte arrived for the stall limit.
std::expected<long, std::string> https_stream(const Request& request, const BodyFn& on_body);

struct FetchResult {
  long status = 0;
  std::string body;  // empty unless the status is 2xx
};

// The whole body, for small documents such as the release manifest.
std::expected<FetchResult, std::string> https_get(const std::string& url, const std::string& accept,
                                                  const std::string& ca_file,
                                                  std::chrono::milliseconds stall_limit = kStallLimit);

// "The download stopped: no data arrived for 10 minutes" (the limit in minutes, seconds or
// milliseconds, whichever is whole).
std::string stall_error(std::chrono::milliseconds limit);

}  // namespace mv::updater
