#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace mv::transcription {

// One field of a multipart form.
struct FormField {
  std::string name;
  std::string data;
  std::optional<std::string> filename;
  std::optional<std::string> content_type;
};

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;
};

struct HttpFailure {
  enum class Stage { Build, Part, Send, Body } stage;
  std::string text;
};

// The error a provider answers for a failed request; `build_kind` is the alternative a client
// that could not be built is reported as (providers differ there).
core::MavrelError stt_request_error(const HttpFailure& failure, core::ErrorKind build_kind);

// The narrow HTTP use of the speech-to-text providers: one multipart POST with a bearer key,
// under a whole-request time-out. Safe for concurrent requests.
class SttHttpClient {
 public:
  virtual ~SttHttpClient() = default;
  virtual std::expected<HttpReply, HttpFailure> post_multipart(const std::string& url, const std::string& bearer,
                                                               const std::vector<FormField>& form) const = 0;
};

// The libcurl client with the given time-out in seconds.
std::expected<std::shared_ptr<SttHttpClient>, std::string> make_stt_http_client(long timeout_seconds);

}  // namespace mv::transcription
