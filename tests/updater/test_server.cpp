/*
 * Runs an HTTPS server on a loopback port in a thread of its own, answering GET requests from two
 * tables that a test may fill while it runs. The constructor writes a fresh certificate and key,
 * loads them, binds, and returns once the server is listening. Request handlers and the test's
 * thread share the tables, the recorded Accept headers and the release flag under one mutex. A
 * streamed reply that reaches its stall point waits on a condition variable until the flag is set,
 * which the destructor also does before it stops the server.
 */
#include "updater/test_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace mv::test {

namespace {

void add_ext(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject, as it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) throw std::runtime_error("certificate extension");
  // X509_add_ext stores a copy, so the extension made here is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A self-signed P-256 certificate for 127.0.0.1, valid for a day.
void make_certificate(const std::string& cert_path, const std::string& key_path) {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  add_ext(cert, NID_basic_constraints, "critical,CA:TRUE");
  add_ext(cert, NID_subject_alt_name, "IP:127.0.0.1");
  // The signature covers the fields and extensions, so it comes after all of them are set.
  X509_sign(cert, key, EVP_sha256());
  FILE* c = std::fopen(cert_path.c_str(), "w");
  FILE* k = std::fopen(key_path.c_str(), "w");
  PEM_write_X509(c, cert);
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  // Closing flushes the PEM text, which the server reads from these paths right afterwards.
  std::fclose(c);
  std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace

HttpsServer::HttpsServer(const std::filesystem::path& folder)
    : cert_((folder / "cert.pem").string()), key_((folder / "key.pem").string()) {
  make_certificate(cert_, key_);
  server_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key_.c_str());
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    accepts_[req.path] = req.get_header_value("Accept");
    if (auto st = streams_.find(req.path); st != streams_.end()) {
      // The provider runs after this handler has returned and dropped the lock, so it takes its
      // own copy.
      Streamed body = st->second;
      res.status = 200;
      res.set_content_provider(
          body.size, "application/octet-stream",
          [this, body, piece = std::string()](std::size_t offset, std::size_t length, httplib::DataSink& sink) mutable {
            // Returning false after the wait ends the reply short of its declared size.
            if (offset >= body.stall_after) {
              std::unique_lock lock(mu_);
              released_cv_.wait(lock, [this] { return released_; });
              return false;
            }
            // A piece is at most 64 KiB and stops exactly at the stall point: with stall_after
            // 100000 the pieces are 65536 and 34464 bytes, and the next call waits.
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>({length, 1 << 16, body.stall_after - offset}));
            piece.resize(n);
            body.fill(offset, piece.data(), n);
            return sink.write(piece.data(), n);
          });
      return;
    }
    auto it = replies_.find(req.path);
    if (it == replies_.end()) {
      res.status = 404;
      return;
    }
    res.status = it->second.status;
    res.set_content(it->second.body, it->second.content_type);
  });
  // Binding before the thread starts makes the port known to url() as soon as the constructor
  // returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

HttpsServer::~HttpsServer() {
  // A handler still waiting at its stall point would keep the server's thread from ending, and
  // join would hang.
  release_stalls();
  server_->stop();
  thread_.join();
}

void HttpsServer::serve(const std::string& path, Served reply) {
  std::lock_guard lock(mu_);
  replies_[path] = std::move(reply);
}

void HttpsServer::stream(const std::string& path, Streamed body) {
  std::lock_guard lock(mu_);
  streams_[path] = std::move(body);
}

void HttpsServer::release_stalls() {
  {
    std::lock_guard lock(mu_);
    // The flag is not reset, so later streams end at their stall point without waiting.
    released_ = true;
  }
  released_cv_.notify_all();
}

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::string HttpsServer::accept_of(const std::string& path) const {
  std::lock_guard lock(mu_);
  auto it = accepts_.find(path);
  return it == accepts_.end() ? std::string() : it->second;
}

}  // namespace mv::test
