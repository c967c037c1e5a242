#pragma once

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mv::test {

// One request as a fake server saw it.
struct SeenRequest {
  std::string method;
  std::string path;                                          // without the query
  std::string query;                                         // raw query text, "" when none
  std::vector<std::pair<std::string, std::string>> headers;  // as received (names lower-cased)
  std::string body;
  int remote_port = -1;

  // The value of a header (name in any case), "" when absent; `has_header` tells them apart.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

// An HTTP server on 127.0.0.1 at a free port, serving the routes a test gives it and
// recording every request. Started by the constructor's caller with `start()`, stopped when
// it goes.
class FakeServer {
 public:
  FakeServer();
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  httplib::Server& server() { return server_; }
  // Binds and runs the accept loop on a thread of its own.
  void start();
  void stop();
  // "http://127.0.0.1:<port>"
  std::string base() const;
  int port() const { return port_; }

  std::vector<SeenRequest> requests() const;
  std::size_t request_count() const;
  void record(const httplib::Request& req);

  // Adds a handler for method + path that records the request and answers with status,
  // body and content type.
  void answer(const std::string& method, const std::string& path, int status, std::string body,
              std::string content_type = "application/json");

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mu_;
  std::vector<SeenRequest> seen_;
};

// A TCP listener on 127.0.0.1 that reads one request per connection, keeps its raw text
// (header order included) and writes `reply` as it stands before closing. An empty reply is
// a dropped connection.
class RawServer {
 public:
  explicit RawServer(std::string reply = "");
  ~RawServer();
  std::string base() const;
  // Raw text of the requests seen, in order.
  std::vector<std::string> requests() const;

 private:
  std::string reply_;
  int fd_ = -1;
  int port_ = -1;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<std::string> seen_;
  std::thread thread_;
};

// A port on 127.0.0.1 with nobody listening (connections are refused).
int closed_port();

}  // namespace mv::test
