#include "fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace mv::test {

namespace {
// tolower is undefined for negative values, so bytes above 127 go in as unsigned char.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Port 0 lets the system pick a free port, and getsockname then tells which one it was. The caller
// owns the returned descriptor and closes it.
int listen_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  // A socket that is not bound would listen on every interface, so a failure ends the program.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    std::perror("fake server: cannot listen on 127.0.0.1");
    std::abort();
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}
}  // namespace

// record() stores names in lower case, so only the name asked for is converted. With a repeated
// header the first value is returned.
std::string SeenRequest::header(const std::string& name) const {
  auto n = lower(name);
  for (const auto& [k, v] : headers) {
    if (k == n) return v;
  }
  return "";
}

bool SeenRequest::has_header(const std::string& name) const {
  auto n = lower(name);
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == n; });
}

FakeServer::FakeServer() = default;

FakeServer::~FakeServer() { stop(); }

// Binding happens before the thread starts, so port() and base() are valid once this returns.
void FakeServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() is lost on a server whose loop has not begun yet.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The joinable check lets the destructor call this again after a test has stopped the server, or
// when it was never started.
void FakeServer::stop() {
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

std::string FakeServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeServer::record(const httplib::Request& req) {
  SeenRequest s;
  s.method = req.method;
  s.path = req.path;
  // Taken from the raw target, so escapes stay as sent: /a?x=%20 gives x=%20.
  auto q = req.target.find('?');
  if (q != std::string::npos) s.query = req.target.substr(q + 1);
  for (const auto& [k, v] : req.headers) {
    // httplib keeps headers in a multimap sorted by name; order of arrival is not kept.
    s.headers.emplace_back(lower(k), v);
  }
  s.body = req.body;
  s.remote_port = req.remote_port;
  std::lock_guard lock(mu_);
  seen_.push_back(std::move(s));
}

std::vector<SeenRequest> FakeServer::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

std::size_t FakeServer::request_count() const {
  std::lock_guard lock(mu_);
  return seen_.size();
}

void FakeServer::answer(const std::string& method, const std::string& path, int status, std::string body,
                        std::string content_type) {
  auto handler = [this, status, body = std::move(body), content_type = std::move(content_type)](
                     const httplib::Request& req, httplib::Response& res) {
    // Recorded before the answer goes out, so a client that has its answer finds the request in
    // the list.
    record(req);
    res.status = status;
    res.set_content(body, content_type.c_str());
  };
  if (method == "GET")
    server_.Get(path, handler);
  else if (method == "POST")
    server_.Post(path, handler);
  else if (method == "PUT")
    server_.Put(path, handler);
  else if (method == "DELETE")
    server_.Delete(path, handler);
}

RawServer::RawServer(std::string reply) : reply_(std::move(reply)) {
  fd_ = listen_loopback(port_);
  // Started last, because the loop uses the descriptor and the reply.
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit lets the loop notice stop_ when nobody connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string got;
      char buf[4096];
      // Read until the end of the head and the body its length announces.
      for (;;) {
        pollfd pc{c, POLLIN, 0};
        // A client silent for one second ends the reading; what has arrived by then is kept.
        if (::poll(&pc, 1, 1000) <= 0) break;
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        auto end = got.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        std::size_t want = 0;
        auto lower_head = got.substr(0, end);
        std::transform(lower_head.begin(), lower_head.end(), lower_head.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        auto cl = lower_head.find("content-length:");
        // 15 is the length of "content-length:", and stoul skips the space after it.
        if (cl != std::string::npos) want = std::stoul(lower_head.substr(cl + 15));
        // The 4 is the blank line: a head of 60 bytes and a length of 5 make 69 bytes.
        if (got.size() >= end + 4 + want) break;
      }
      {
        std::lock_guard lock(mu_);
        seen_.push_back(got);
      }
      // MSG_NOSIGNAL keeps a client that has already gone from ending the program with SIGPIPE.
      if (!reply_.empty()) (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  });
}

// The thread is joined before the descriptor is closed, as it still polls it.
RawServer::~RawServer() {
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

std::string RawServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RawServer::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

int closed_port() {
  int port = 0;
  int fd = listen_loopback(port);
  ::close(fd);
  return port;
}

}  // namespace mv::test
