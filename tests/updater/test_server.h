#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "the test server needs cpp-httplib with OpenSSL"
#endif
#include <httplib.h>

#include <cstdint>
#include <filesystem>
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

class HttpsServer {
 public:
  explicit HttpsServer(const std::filesystem::path& folder);
  ~HttpsServer();

  void serve(const std::string& path, Served reply);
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
  std::map<std::string, std::string> accepts_;
};

}  // namespace mv::test
