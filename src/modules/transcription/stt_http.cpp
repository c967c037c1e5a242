/*
 * Carries multipart uploads over the platform HTTP client and turns failures into the program's
 * errors. make_stt_http_client wraps a platform client in PlatformClient; post_multipart reports
 * the stage at which a request broke, and stt_request_error maps that stage to an error kind and
 * text.
 */
#include "modules/transcription/stt_http.h"

#include <chrono>

#include "platform/http_client.h"

namespace mv::transcription {
namespace {

class PlatformClient final : public SttHttpClient {
 public:
  explicit PlatformClient(std::shared_ptr<platform::HttpClient> c) : client_(std::move(c)) {}

  // The reply's status is handed on unjudged, so the caller has to check it before using the body.
  std::expected<HttpReply, HttpFailure> post_multipart(const std::string& url, const std::string& bearer,
                                                       const std::vector<FormField>& form) const override {
    platform::HttpRequest req{.method = "POST", .url = url};
    req.headers.push_back({"Authorization", "Bearer " + bearer});
    for (const auto& f : form) {
      platform::MultipartPart part{.name = f.name, .data = f.data};
      part.filename = f.filename;
      // A field without a content type leaves the part's default in place.
      if (f.content_type) part.content_type = *f.content_type;
      req.multipart.push_back(std::move(part));
    }
    auto r = client_->perform(req);
    if (!r) return std::unexpected(HttpFailure{HttpFailure::Stage::Send, r.error().text});
    // A reply whose body broke off is a failure even though a status arrived, so no caller works
    // on half a body.
    if (r->body_error) return std::unexpected(HttpFailure{HttpFailure::Stage::Body, *r->body_error});
    return HttpReply{r->status, std::move(r->body)};
  }

 private:
  std::shared_ptr<platform::HttpClient> client_;
};

}  // namespace

std::expected<std::shared_ptr<SttHttpClient>, std::string> make_stt_http_client(long timeout_seconds) {
  auto c =
      platform::HttpClient::create({.name = "speech-to-text", .total_timeout = std::chrono::seconds(timeout_seconds)});
  if (!c) return std::unexpected(c.error().text());
  return std::shared_ptr<SttHttpClient>(std::make_shared<PlatformClient>(std::move(*c)));
}

core::MavrelError stt_request_error(const HttpFailure& failure, core::ErrorKind build_kind) {
  switch (failure.stage) {
    case HttpFailure::Stage::Part:
      return core::MavrelError::internal("Failed to create multipart part: " + failure.text);
    case HttpFailure::Stage::Body:
      return core::MavrelError::network("Failed to read response body: " + failure.text);
    case HttpFailure::Stage::Build:
      return core::MavrelError(build_kind, "Failed to create HTTP client: " + failure.text);
    // Send leaves the switch and gets its error from error_from_http, which is given the
    // transport's text.
    case HttpFailure::Stage::Send:
      break;
  }
  return core::error_from_http(failure.text);
}

}  // namespace mv::transcription
