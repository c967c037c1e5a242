#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_server.h"

namespace mv::test {

// One multipart upload as a fake speech-to-text service received it, fields in order.
struct Upload {
  std::string path;
  std::string authorization;
  std::string content_type;
  struct Field {
    std::string name, filename, content_type, content;
  };
  std::vector<Field> fields;
  const Field* field(const std::string& name) const {
    for (const auto& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
};

// A fake speech-to-text service on 127.0.0.1: records every upload and answers with what
// `reply` gives for it (status, body).
class FakeStt {
 public:
  using Reply = std::function<std::pair<int, std::string>(const Upload&, std::size_t index)>;
  FakeStt(const std::string& route, Reply reply);
  std::string base() const { return server_.base(); }
  std::vector<Upload> uploads() const;

 private:
  FakeServer server_;
  Reply reply_;
  mutable std::mutex mu_;
  std::vector<Upload> uploads_;
};

}  // namespace mv::test
