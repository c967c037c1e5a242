/*
 * Records multipart uploads and answers them with the caller's function. The route is registered
 * before the server starts; each request is read in full, stored under the lock and then answered.
 */
#include "fake_stt.h"

namespace mv::test {

FakeStt::FakeStt(const std::string& route, Reply reply) : reply_(std::move(reply)) {
  server_.server().Post(
      route, [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        Upload up;
        up.path = req.path;
        up.authorization = req.get_header_value("Authorization");
        up.content_type = req.get_header_value("Content-Type");
        reader(
            [&](const httplib::MultipartFormData& f) {
              up.fields.push_back({f.name, f.filename, f.content_type, ""});
              return true;
            },
            [&](const char* data, size_t n) {
              // Content may arrive in several pieces, which belong to the part announced last.
              up.fields.back().content.append(data, n);
              return true;
            });
        std::size_t index;
        {
          // The lock ends before `reply_` runs, so a slow reply does not block uploads().
          std::lock_guard g(mu_);
          index = uploads_.size();
          uploads_.push_back(up);
        }
        auto [status, body] = reply_(up, index);
        res.status = status;
        res.set_content(body, "application/json");
      });
  server_.start();
}

std::vector<Upload> FakeStt::uploads() const {
  std::lock_guard g(mu_);
  return uploads_;
}

}  // namespace mv::test
