#include "host/stdio_host.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/json_util.h"
#include "core/nesting.h"
#include "core/slices.h"
#include "lib/app.h"
#include "lib/command_table.h"
#include "lib/memory_return.h"
#include "lib/runtime.h"
#include "modules/jobs/orphan_recovery.h"
#include "modules/llm/service_addresses.h"
#include "modules/transcription/startup.h"

namespace mv::host {

namespace {

// Arrays of at least this many items are written in slices on several threads.
constexpr std::size_t kParallelItems = 4096;
// Requests read at once are handed to the runtime together, at most this many at a time.
constexpr std::size_t kBatchCalls = 64;

// Appends the compact text of `v` to `pieces`, the same bytes as `core::dump_compact(v)`. A long
// array, at the top or one level down (a listing inside its reply object), is cut into slices
// written on several threads and kept as pieces in order, so no piece is copied again.
void append_compact(std::vector<std::string>& pieces, const nlohmann::json& v, int depth = 0) {
  if (depth <= 1 && v.is_object() && !v.empty()) {
    pieces.back() += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) pieces.back() += ',';
      first = false;
      pieces.back() += core::dump_compact(nlohmann::json(it.key()));
      pieces.back() += ':';
      append_compact(pieces, it.value(), depth + 1);
    }
    pieces.back() += '}';
    return;
  }
  if (depth > 1 || !v.is_array() || v.size() < kParallelItems) {
    pieces.back() += core::dump_compact(v);
    return;
  }
  std::size_t n = v.size();
  std::size_t slices = core::slice_count(n, kParallelItems);
  std::vector<std::string> texts(slices);
  core::for_each_slice(n, slices, [&](std::size_t k, std::size_t from, std::size_t to) {
    std::string& t = texts[k];
    for (std::size_t i = from; i < to; ++i) {
      if (i != 0) t += ',';
      t += core::dump_compact(v[i]);
    }
  });
  pieces.back() += '[';
  for (auto& t : texts) pieces.push_back(std::move(t));
  pieces.emplace_back("]");
}

// Whole lines to stdout. A line is handed over and written by whichever thread is writing at
// the time: the first to come writes everything that queued up while it wrote, so a burst of
// replies goes out in a few large writes instead of one write and flush per line.
class LineWriter {
 public:
  explicit LineWriter(std::FILE* out) : out_(out) {}

  // Writes `{"<first>":<a>,"<second>":<b>}`: the two members in the order the caller gives,
  // which is the order of their names, as a JSON object of them would be written. Each value
  // is written once, straight into the line.
  void write_pair(const char* first, const nlohmann::json& a, const char* second, const nlohmann::json& b) {
    std::vector<std::string> pieces(1);
    try {
      pieces[0] = "{\"";
      pieces[0] += first;
      pieces[0] += "\":";
      append_compact(pieces, a);
      pieces.back() += ",\"";
      pieces.back() += second;
      pieces.back() += "\":";
      append_compact(pieces, b);
      pieces.back() += "}\n";
    } catch (const std::exception&) {
      // Text that is not UTF-8 cannot be written as JSON as it is; replace what is broken.
      nlohmann::json j = nlohmann::json::object();
      j[first] = a;
      j[second] = b;
      pieces.assign(1, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }
    emit(std::move(pieces));
  }

  // Writes `{"id":<id>,"ok":<text>}` where `text` is a reply already written as JSON text, in
  // pieces written one after another.
  void write_written(const nlohmann::json& id, std::vector<std::string> text) {
    std::string head = "{\"id\":";
    try {
      head += core::dump_compact(id);
    } catch (const std::exception&) {
      head += id.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    head += ",\"ok\":";
    std::vector<std::string> pieces;
    pieces.reserve(text.size() + 2);
    pieces.push_back(std::move(head));
    for (auto& p : text) pieces.push_back(std::move(p));
    pieces.emplace_back("}\n");
    emit(std::move(pieces));
  }

 private:
  // Queues the pieces of one line; unless another thread is writing, writes the queue until it
  // stays empty. Lines never interleave: each goes into the queue whole.
  void emit(std::vector<std::string> pieces) {
    std::unique_lock lock(mu_);
    if (queue_.empty()) {
      queue_ = std::move(pieces);
    } else {
      for (auto& p : pieces) queue_.push_back(std::move(p));
    }
    if (writing_) return;
    writing_ = true;
    std::vector<std::string> batch;
    std::size_t written = 0;
    while (!queue_.empty()) {
      batch.clear();
      batch.swap(queue_);
      lock.unlock();
      written += write_batch(batch);
      lock.lock();
    }
    writing_ = false;
    if (written >= lib::kLargeReply) lib::return_freed_memory_soon();  // what the reply and its work left
  }

  // Small pieces are gathered into one buffer; large ones are written as they are. Returns the
  // bytes written.
  std::size_t write_batch(const std::vector<std::string>& batch) {
    std::size_t total = 0;
    for (const auto& p : batch) total += p.size();
    constexpr std::size_t kGather = 1 << 16;
    buffer_.clear();
    for (const auto& p : batch) {
      if (buffer_.size() + p.size() > kGather && !buffer_.empty()) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
        buffer_.clear();
      }
      if (p.size() >= kGather)
        std::fwrite(p.data(), 1, p.size(), out_);
      else
        buffer_ += p;
    }
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    std::fflush(out_);
    return total;
  }

  std::mutex mu_;
  std::vector<std::string> queue_;
  bool writing_ = false;
  std::string buffer_;  // used only by the thread writing
  std::FILE* out_;
};

// Counts the calls that still await their answer.
class InFlight {
 public:
  void add() { n_.fetch_add(1, std::memory_order_relaxed); }
  void done() {
    if (n_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard lock(mu_);  // the waiter checks the count under this lock
      cv_.notify_all();
    }
  }
  void wait_all() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return n_.load(std::memory_order_acquire) == 0; });
  }

 private:
  std::atomic<std::size_t> n_{0};
  std::mutex mu_;
  std::condition_variable cv_;
};

// The headless host serves tests and scripts: the base addresses of the outside services may
// be pointed at fake servers through the environment (the desktop program reads none of these).
void apply_service_overrides(lib::ManagedState& state) {
  auto& bases = state.get<llm::ServiceAddresses>();
  const std::pair<const char*, std::string*> overrides[] = {
      {"MAVREL_HOST_ANTHROPIC_BASE", &bases.anthropic},
      {"MAVREL_HOST_GROQ_BASE", &bases.groq},
      {"MAVREL_HOST_CLOUD_ACCOUNT_BASE", &bases.cloud_account},
      {"MAVREL_HOST_CLOUD_PROXY_BASE", &bases.cloud_proxy},
  };
  for (const auto& [name, base] : overrides) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') *base = v;
  }
}

// `{"id":…,"ok":…}` or `{"err":…,"id":…}`.
void write_reply(LineWriter& w, const nlohmann::json& id, lib::Answer a) {
  if (a.ok && !a.text.empty())
    w.write_written(id, std::move(a.text));
  else if (a.ok)
    w.write_pair("id", id, "ok", a.value);
  else
    w.write_pair("err", a.value, "id", id);
}

}  // namespace

int serve_stdio(std::istream& in, std::FILE* out) { return serve_stdio(in, out, lib::program_commands()); }

namespace {

// What the calls of one session share.
struct Session {
  Session(const lib::CommandTable& t, std::shared_ptr<LineWriter> w, lib::App a)
      : table(t), writer(std::move(w)), app(std::move(a)) {
    for (const lib::Command& c : table.commands())
      if (c.mode != lib::Mode::Task) reading_thread_names.push_back(c.name);
  }

  // Whether a line may call a command that runs on the reading thread (a main-thread or an
  // inline one): it holds the name of one, or an escape that could spell one. Only such lines
  // need reading on the reading thread; an inline command is then answered there, with no
  // hand-off to a worker.
  bool may_run_here(std::string_view line) const {
    if (line.find('\\') != std::string_view::npos) return true;
    for (std::string_view name : reading_thread_names)
      if (line.find(name) != std::string_view::npos) return true;
    return false;
  }

  const lib::CommandTable& table;
  std::shared_ptr<LineWriter> writer;
  InFlight in_flight;
  lib::App app;
  std::vector<std::string_view> reading_thread_names;
};

// Reads one request line and answers it (counted in flight by the caller, done here once). A
// task command runs on this thread when `here`, else goes to the runtime; a main-thread or
// inline command always runs on this thread.
void take_line(const std::shared_ptr<Session>& s, std::string_view text, bool here) {
  auto parsed = core::parse_json_frame(text);
  nlohmann::json req = parsed ? std::move(*parsed) : nlohmann::json();
  nlohmann::json id = nullptr;
  // An id nested too deep to copy and echo safely is answered as a request without one.
  if (req.is_object() && req.contains("id") && !core::json_value_too_deep(req["id"], core::kJsonDepthLimit)) {
    id = req["id"];
  }
  if (!req.is_object() || !req.contains("cmd") || !req["cmd"].is_string()) {
    write_reply(*s->writer, id, lib::Answer{false, "invalid request: expected {\"id\":…,\"cmd\":\"…\",\"args\":{…}}"});
    s->in_flight.done();
    return;
  }
  const std::string& cmd = req["cmd"].get_ref<const std::string&>();
  if (s->table.find(cmd) == nullptr) {
    write_reply(*s->writer, id, lib::Answer{false, lib::command_not_found(cmd)});
    s->in_flight.done();
    return;
  }
  lib::Payload payload;
  payload.written = true;
  if (auto it = req.find("args"); it != req.end()) payload.json = std::move(*it);

  Session* session = s.get();  // the session outlives its calls: it waits for all of them
  auto answer = [session, id = std::move(id)](lib::Answer a) {
    write_reply(*session->writer, id, std::move(a));
    session->in_flight.done();
  };
  if (here)
    s->table.run_here(s->app, cmd, payload, std::move(answer));
  else
    s->table.handle(s->app, cmd, std::move(payload), std::move(answer));
}

// A pipe to the reader holds this much: a reply of many megabytes then goes over in a few
// large writes, each one wake-up of the reader, instead of one for every 64 KiB.
constexpr int kPipeBytes = 1 << 20;

void widen_pipe(std::FILE* out) {
  const int fd = ::fileno(out);
  struct stat st {};
  // Best effort: a pipe that cannot grow (the user's pipe memory is spent) stays as it is.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) (void)::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
}

}  // namespace

int serve_stdio(std::istream& in, std::FILE* out, const lib::CommandTable& table) {
  widen_pipe(out);
  auto writer = std::make_shared<LineWriter>(out);
  auto runtime = std::make_shared<lib::Runtime>();
  lib::App app(runtime, [writer](const std::string& event, const nlohmann::json& payload) {
    writer->write_pair("event", nlohmann::json(event), "payload", payload);
  });
  apply_service_overrides(app.state());
  // This run's start, against which what an earlier run left is told from this run's own.
  (void)jobs::startup_recovery(app);
  (void)transcription::recordings_instance(app);
  auto session = std::make_shared<Session>(table, writer, std::move(app));

  // A line that cannot call a main-thread or inline command is read, decoded and answered on a
  // worker, as one task; the others are read here, so that a main-thread command runs here after
  // the calls read before it, and an inline one is answered at once. Lines read while more input is already at hand go
  // to the workers together; before a read that may wait, what is held is handed over.
  lib::Runtime::Batch batch(*runtime);
  std::string text;
  for (;;) {
    if (batch.held() != 0 && (batch.held() >= kBatchCalls || in.rdbuf()->in_avail() <= 0)) batch.flush();
    if (!std::getline(in, text)) break;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    session->in_flight.add();
    if (!session->may_run_here(text)) {
      runtime->spawn([session, line = std::move(text)] { take_line(session, line, true); });
      text = std::string();
      continue;
    }
    batch.flush();
    take_line(session, text, false);
  }
  batch.flush();
  session->in_flight.wait_all();
  return 0;
}

}  // namespace mv::host
