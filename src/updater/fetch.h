#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

// One HTTPS GET for the updater, on libcurl: only https addresses, also for redirects; the
// peer is always verified (against the system's authorities, or `ca_file` when given).
namespace mv::updater {

struct FetchResult {
  long status = 0;
  std::string body;
};

// Called for every piece of the body as it arrives, with the total from Content-Length when
// the server gave one.
using ChunkFn = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> content_length)>;

// Fails with libcurl's error text.
std::expected<FetchResult, std::string> https_get(const std::string& url, const std::string& accept,
                                                  const std::string& ca_file, const ChunkFn& on_chunk = {});

}  // namespace mv::updater
