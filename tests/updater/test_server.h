#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "the test server needs cpp-httplib with OpenSSL"
#endif
#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A local HTTPS server for the updater's tests, with a self-signed certificate for 127.0.0.1
// made on the spot; `ca_file` is that certificate, for the client to trust.
namespace mv::test {

struct Served {
  int status = 200;
  std::string body;
  std::string content_type = "application/octet-stream";
};

// A body made piece by piece as it is sent, never held whole: `fill` writes the `n` bytes from
// `offset` on. After `stall_after` bytes the reply sends nothing more until `release_stalls`
// (or the server's end) closes it.
struct Streamed {
  std::uint64_t size = 0;
  std::function<void(std::uint64_t offset, char* out, std::size_t n)> fill;
  std::uint64_t stall_after = std::numeric_limits<std::uint64_t>::max();
};

class HttpsServer {
 public:
  explicit HttpsServer(const std::filesystem::path& folder);
  ~HttpsServer();

  void serve(const std::string& path, Served reply);
  void stream(const std::string& path, Streamed body);
  void release_stalls();
  std::string url(const std::string& path) const;
  std::string accept_of(const std::string& path) const;  // Accept header of the last request
  const std::string& ca_file() const { return cert_; }

 private:
  std::string cert_, key_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, Served> replies_;
  std::map<std::string, Streamed> streams_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::map<std::string, std::string> accepts_;
};

}  // namespace mv::test
