// A quick command (the vault index of a small vault) while 300 background report jobs wait on
// a slow model, beside the same command on the idle program in the same run, and the ratio of
// the two. The model is a loopback server that holds every request until the measurement is
// done; then all jobs must finish.
//
//   bench_background_jobs [--jobs=N] [--calls=N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/app.h"
#include "lib/command_table.h"
#include "lib/runtime.h"
#include "modules/llm/service_addresses.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both counts can be replaced from the command line in main before anything is built or started,
// and are only read after that.
int g_jobs = 300;
int g_calls = 200;
fs::path g_vault;
fs::path g_jobs_vault;  // the jobs write their reports here, so the measured vault stays as it was

// An HTTP/1.1 peer on 127.0.0.1: one thread per connection, each request held until `open`.
class SlowModel {
 public:
  // The constructor returns with the port known and the accept thread running, so base() is valid
  // as soon as the object exists.
  SlowModel() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the kernel pick a free one, so runs side
    // by side do not collide.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);  // a failure shows as refused connections
    ::listen(fd_, 512);
    // Reads back the port the kernel chose; base() puts it into the address handed to the app.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    accept_ = std::thread([this] { serve(); });
  }
  ~SlowModel() {
    // Handlers still waiting on cv_ have to be released first, or the joins below would wait for
    // them forever.
    open();
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // serve() is the only code that adds to conns_, so joining its thread first means the vector
    // no longer grows while it is walked.
    accept_.join();
    for (auto& t : conns_) t.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  int held() const { return held_; }

 private:
  // Runs on accept_ until accept fails, which the destructor brings about by shutting the socket
  // down.
  void serve() {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      conns_.emplace_back([this, c] { handle(c); });
    }
  }
  void handle(int c) {
    std::string req;
    char buf[8192];
    // The total request length stays npos until the blank line after the headers has arrived,
    // since the body length is unknown before that.
    std::size_t need = std::string::npos;
    while (need == std::string::npos || req.size() < need) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<std::size_t>(n));
      auto end = req.find("\r\n\r\n");
      if (end != std::string::npos && need == std::string::npos) {
        std::size_t cl = 0;
        for (const char* h : {"Content-Length: ", "content-length: "}) {
          auto p = req.find(h);
          // Both spellings are 16 characters long, so the same offset lands on the first digit.
          // The p < end test ignores a match inside the body.
          if (p != std::string::npos && p < end) cl = std::strtoul(req.c_str() + p + 16, nullptr, 10);
        }
        // With the blank line found at offset 180 and a body of 50 bytes, need is 180 + 4 + 50 =
        // 234, and reading goes on until req holds that much.
        need = end + 4 + cl;
      }
    }
    // Counted before the wait and never lowered, so held() is the number of requests received so
    // far, including those already answered.
    ++held_;
    {
      std::unique_lock lock(mu_);
      // The predicate lets a request that arrives after open() pass straight through instead of
      // waiting for a notification that has already gone by.
      cv_.wait(lock, [&] { return open_; });
    }
    std::string body = R"({"choices":[{"message":{"content":"The report."}}]})";
    // Each handler serves one request and closes its socket, so the reply announces the close to
    // keep the client from reusing the connection.
    std::string res = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(c, res.data(), res.size(), MSG_NOSIGNAL);
    ::close(c);
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread accept_;
  std::vector<std::thread> conns_;
  std::mutex mu_;
  std::condition_variable cv_;
  // Guarded by mu_; it goes from false to true once and is never reset.
  bool open_ = false;
  // Atomic because many handler threads raise it while the main thread polls it without taking
  // mu_.
  std::atomic<int> held_{0};
};

// Both pointers refer to locals of the inner block in main and are valid only while that block
// runs.
SlowModel* g_model = nullptr;
mv::lib::App* g_app = nullptr;
bool g_started = false;

// Turns the callback interface into a blocking call: the callback fulfils the promise and f.get()
// waits for it. The callback holds its own share of the promise, so the promise lives as long as
// either side needs it.
mv::lib::Answer call(const std::string& name, json args) {
  auto p = std::make_shared<std::promise<mv::lib::Answer>>();
  auto f = p->get_future();
  mv::lib::handle_command(*g_app, name, mv::lib::Payload{std::move(args)},
                          [p](mv::lib::Answer a) { p->set_value(std::move(a)); });
  return f.get();
}

// Writes 200 persons with five reports each, 1000 files in all. For r = 0 the name becomes
// "202501010900 Consultation.md"; r + 1 has to stay a single digit for the date to keep its width.
void make_vault(const fs::path& root) {
  for (int i = 0; i < 200; ++i) {
    fs::path ep = root / ("Person " + std::to_string(i)) / "Occupational Medicine" / "Episode 1" / "Reports";
    fs::create_directories(ep);
    for (int r = 0; r < 5; ++r) {
      std::ofstream(ep / ("2025010" + std::to_string(r + 1) + "0900 Consultation.md"))
          << "---\nid: report_" << r << "\ntype: consultation\ntitle: Consult\npatient: Person " << i
          << "\nspecialty: Occupational Medicine\nepisode: Episode 1\ncreated_at: 1\nupdated_at: 1\n---\n\nBody "
             "text.\n";
    }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this takes the upper of the two middle values: with 200 samples it is index
  // 100, the 101st smallest.
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median milliseconds of one vault index call, over `calls` calls one after another.
double index_ms(int calls) {
  std::vector<double> each;
  for (int i = 0; i < calls; ++i) {
    auto t = std::chrono::steady_clock::now();
    auto a = call("get_vault_index", {{"vaultPath", g_vault.string()}});
    // The clock is read before the answer is checked, so the sample covers the call alone.
    each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    if (!a.ok) throw std::runtime_error(a.value.dump());
  }
  return median(std::move(each));
}

// Starts the jobs and waits until the model holds all of them; false when it never does.
bool start_jobs() {
  g_started = true;
  for (int i = 0; i < g_jobs; ++i) {
    // Every job names its own episode, and the provider is the one whose address main has pointed
    // at the loopback server.
    json args = {{"title", "Job"},
                 {"reportType", "consultation"},
                 {"patientName", "Busy"},
                 {"episodeName", "Episode " + std::to_string(i)},
                 {"vaultPath", g_jobs_vault.string()},
                 {"provider", "groq"},
                 {"model", "m"},
                 {"apiKey", "gsk_bench"},
                 {"maxTokens", 100},
                 {"temperature", 0.2},
                 {"systemPrompt", "s"},
                 {"userPrompt", "u"}};
    // The model is still closed here, so the command has to answer before its generation is done;
    // otherwise call() would never return.
    auto a = call("start_background_report_generation", args);
    if (!a.ok) throw std::runtime_error(a.value.dump());
  }
  // The requests reach the server some time after the commands have answered, so the count is
  // polled every 10 ms for at most 60 seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (g_model->held() < g_jobs && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return g_model->held() >= g_jobs;
}

// Walks the whole jobs folder afresh on each call and counts the reports whose text carries the
// ready status. A folder that does not exist yet sets ec and yields the end iterator, so the
// result is 0.
int count_ready() {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(g_jobs_vault / "Busy", ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".md") continue;
    std::ifstream in(it->path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find("status: ready_for_review") != std::string::npos) ++n;
  }
  return n;
}

}  // namespace

// Exits with 2 for an unknown option, 1 when the temporary folder cannot be made or the number of
// finished reports is off, and 0 otherwise.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape): a benchmark ends on its first exception
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--jobs=", 0) == 0) {
      g_jobs = std::atoi(a.c_str() + 7);
    } else if (a.rfind("--calls=", 0) == 0) {
      // At least one call, so the median has a sample.
      g_calls = std::max(1, std::atoi(a.c_str() + 8));
    } else {
      std::fprintf(stderr, "usage: bench_background_jobs [--jobs=N] [--calls=N]\n");
      return 2;
    }
  }
  int rc = 0;
  char tmpl[] = "/tmp/mv_bench_jobs_XXXXXX";
  // mkdtemp writes the final name into tmpl itself, which is why it is a writable array; the same
  // array names the folder to delete at the end.
  if (!::mkdtemp(tmpl)) return 1;
  g_vault = fs::path(tmpl) / "vault";
  g_jobs_vault = fs::path(tmpl) / "jobs";
  make_vault(g_vault);
  {
    // Declared before app and so destroyed after it: the server still answers while the app shuts
    // down.
    SlowModel model;
    mv::lib::App app(std::make_shared<mv::lib::Runtime>(), [](const std::string&, const json&) {});
    // Has to be set before the first job starts, so that the generations go to the loopback
    // server.
    app.state().get<mv::llm::ServiceAddresses>().groq = model.base();
    g_model = &model;
    g_app = &app;
    index_ms(20);  // warm
    // The idle figure must be taken before start_jobs(), because the jobs stay pending from then
    // until model.open().
    const double idle = index_ms(g_calls);
    const bool all_held = start_jobs();
    std::printf("%d generations waiting on the model (%d started); %zu threads, %zu of them waiting\n", g_model->held(),
                g_jobs, app.runtime().threads(), app.runtime().waiting());
    const double busy = index_ms(g_calls);
    std::printf("quick command (vault index, median of %d)  idle %.3f ms   with %d waiting %.3f ms   ratio %.2fx\n",
                g_calls, idle, g_model->held(), busy, idle > 0 ? busy / idle : 0.0);
    if (!all_held) std::fprintf(stderr, "not every generation reached the model\n");
    // Taken just before the release, so the time printed below includes the server's replies as
    // well as the writing of the reports.
    const auto released = std::chrono::steady_clock::now();
    model.open();
    const int expected = g_started ? g_jobs : 0;
    int ready = 0;
    // Each pass recounts before it checks the time, so ready holds the latest count whether the
    // loop ends by success or after 120 seconds.
    while ((ready = count_ready()) < expected &&
           std::chrono::steady_clock::now() - released < std::chrono::seconds(120)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
    std::cerr << "background jobs finished: " << ready << " of " << expected << " within " << secs
              << " s after the model answered\n";
    rc = ready == expected ? 0 : 1;
  }
  // The app and the server are gone by now. A failed removal is ignored and leaves the exit code
  // as it is.
  std::error_code ec;
  fs::remove_all(tmpl, ec);
  return rc;
}
