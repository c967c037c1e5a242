// The program's commands measured as the page calls them: through the headless host, one JSON
// line in and one JSON line out over pipes, each figure printed beside its floor in the same run.
//
//   bench_host [--host=<mavrel-vuvod-host>] [--vault=<folder>] [--persons=N --episodes=N --reports=N]
//              [--runs=N] [--save-replies=<folder>] [--only=roundtrip|large|scans]
//
// Without --host it runs the host of its own build folder. Without --vault the synthetic vault
// is generated once into the temporary folder ($TMPDIR, else /tmp) as
// mv-bench-vault-<shape> (about 2.3 GB for the default shape) and kept there for later runs,
// beside an empty mv-bench-empty-vault; the program says so when it ends.
//
// - round trip: sequential calls of a quick command that does no I/O (answered on the reading
//   thread) against a bare JSON-lines echo over the same kind of pipe (median per call, and the
//   difference), and of a quick command that reads the vault (answered on a worker);
// - burst: 10,000 pipelined quick calls against the same echo (per-call cost, peak threads);
// - scans: vault index, in-progress, appointments and persons summary against one thread
//   opening and reading once every folder and file the scan must look at (warm cache);
//   appointments also in a fresh host, with its peak memory beside the reply's size, and the
//   appointments of one month grid against one thread listing the folders and stating the reports;
// - large records: the persons summary and the companies list of a small vault in which one
//   record holds 16, 32 or 64 MiB of text (front-matter notes or body) against reading that
//   record's file once; each must stay within twice that floor.
// Every figure is the median of --runs runs (default 5). --save-replies writes each scan's reply
// so that two builds can be compared byte for byte.

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "io_floor.h"
#include "vault_gen.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A child process spoken to over two pipes, line by line.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(to[0], 0);
      dup2(from[1], 1);
      close(to[0]), close(to[1]), close(from[0]), close(from[1]);
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(to[0]);
    close(from[1]);
    in_ = to[1];
    out_ = from[0];
  }
  ~Child() {
    close_input();
    if (out_ >= 0) close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  void send(std::string_view line) {
    while (!line.empty()) {
      ssize_t n = write(in_, line.data(), line.size());
      if (n <= 0) throw std::runtime_error("write to child failed");
      line.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // The next line without its newline; throws at the end of the output.
  std::string read_line() { return std::string(next_line()); }

  // The next line without its newline, valid until the next read; throws at the end of the
  // output. Each byte is searched for the newline once, and the buffer keeps its size from one
  // line to the next, so a line of tens of megabytes costs the reading of its bytes only.
  std::string_view next_line() {
    if (pos_ != 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    std::size_t from = 0;
    for (;;) {
      auto nl = std::string_view(buf_.data(), end_).find('\n', from);
      if (nl != std::string_view::npos) {
        pos_ = nl + 1;
        return std::string_view(buf_.data(), nl);
      }
      from = end_;
      constexpr std::size_t kChunk = 1 << 20;
      if (buf_.size() < end_ + kChunk) buf_.resize(std::max(end_ + kChunk, buf_.size() * 2));
      ssize_t n = read(out_, buf_.data() + end_, kChunk);
      if (n <= 0) throw std::runtime_error("child output ended");
      end_ += static_cast<std::size_t>(n);
    }
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buf_;  // bytes read are those before end_; those before pos_ are taken
  std::size_t end_ = 0;
  std::size_t pos_ = 0;
};

// A field of /proc/<pid>/status ("Threads", "VmHWM" in kB), or -1.
long proc_status(pid_t pid, std::string_view field) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The echo floor: every line read is written back at once.
int run_echo() {
  char* line = nullptr;
  std::size_t cap = 0;
  ssize_t n;
  while ((n = getline(&line, &cap, stdin)) > 0) {
    std::fwrite(line, 1, static_cast<std::size_t>(n), stdout);
    std::fflush(stdout);
  }
  std::free(line);
  return 0;
}

std::string g_self, g_host, g_vault, g_empty_vault, g_save;
int g_runs = 5;

// A quick command that does no I/O.
std::string quick_call(int id) {
  return "{\"id\":" + std::to_string(id) + ",\"cmd\":\"system_audio_support\",\"args\":{}}\n";
}

// A quick command that looks at the (empty) vault.
std::string quick_io_call(int id) {
  return "{\"id\":" + std::to_string(id) + ",\"cmd\":\"detect_vault_version\",\"args\":{\"vaultPath\":\"" +
         g_empty_vault + "\"}}\n";
}

std::unique_ptr<Child> start_host() { return std::make_unique<Child>(std::vector<std::string>{g_host, "--stdio"}); }
std::unique_ptr<Child> start_echo() { return std::make_unique<Child>(std::vector<std::string>{g_self, "--echo"}); }

// Median seconds of one sequential call.
double round_trip(Child& c, int calls, std::string (*call)(int) = quick_call) {
  std::vector<double> each;
  each.reserve(static_cast<std::size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    std::string req = call(i);
    auto t = Clock::now();
    c.send(req);
    c.read_line();
    each.push_back(seconds_since(t));
  }
  return median(std::move(each));
}

struct Burst {
  double per_call = 0;
  long peak_threads = 0;
};

// `calls` requests written as fast as the pipe takes them while the replies are read.
Burst burst(Child& c, int calls) {
  std::string all;
  for (int i = 0; i < calls; ++i) all += quick_call(i);
  std::atomic<bool> done{false};
  std::atomic<long> peak{0};
  std::thread sampler([&] {
    while (!done) {
      long t = proc_status(c.pid(), "Threads");
      if (t > peak) peak = t;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  auto t = Clock::now();
  std::thread writer([&] { c.send(all); });
  for (int i = 0; i < calls; ++i) c.read_line();
  double s = seconds_since(t);
  writer.join();
  done = true;
  sampler.join();
  return Burst{s / calls, peak.load()};
}

void print_ratio(const char* name, double value, double floor, const char* unit, double scale) {
  std::printf("%-28s %10.2f %s   floor %10.2f %s   ratio %5.2fx\n", name, value * scale, unit, floor * scale, unit,
              floor > 0 ? value / floor : 0.0);
}

void bench_round_trip() {
  constexpr int kCalls = 2000, kBurst = 10000;
  std::vector<double> echo_rt, host_rt, host_io_rt, echo_b, host_b;
  std::vector<double> threads;
  for (int r = 0; r < g_runs; ++r) {
    {
      auto e = start_echo();
      round_trip(*e, 200);
      echo_rt.push_back(round_trip(*e, kCalls));
      echo_b.push_back(burst(*e, kBurst).per_call);
    }
    {
      auto h = start_host();
      round_trip(*h, 200);
      host_rt.push_back(round_trip(*h, kCalls));
      round_trip(*h, 200, quick_io_call);
      host_io_rt.push_back(round_trip(*h, kCalls, quick_io_call));
      auto b = burst(*h, kBurst);
      host_b.push_back(b.per_call);
      threads.push_back(static_cast<double>(b.peak_threads));
    }
  }
  double e = median(echo_rt), h = median(host_rt);
  print_ratio("round trip (median)", h, e, "us", 1e6);
  std::printf("%-28s %10.2f us above the echo\n", "", (h - e) * 1e6);
  double hio = median(host_io_rt);
  print_ratio("round trip, reads the vault", hio, e, "us", 1e6);
  std::printf("%-28s %10.2f us above the echo\n", "", (hio - e) * 1e6);
  print_ratio("burst of 10,000 (per call)", median(host_b), median(echo_b), "us", 1e6);
  std::printf("%-28s %10.0f threads at most (median of runs)\n", "", median(threads));
}

struct Scan {
  const char* name;
  const char* cmd;
  const mv::bench::IoSet* floor_set;
};

void bench_scans() {
  fs::path vault = g_vault;
  auto index_io = mv::bench::index_io(vault);
  auto scan_io = mv::bench::report_scan_io(vault);
  // The persons summary reads the person folders and their person.md.
  mv::bench::IoSet persons_io;
  persons_io.dirs.push_back(vault.string());
  for (const auto& e : fs::directory_iterator(vault)) {
    if (!e.is_directory() || e.path().filename().string().starts_with(".") ||
        e.path().filename().string().starts_with("_"))
      continue;
    persons_io.dirs.push_back(e.path().string());
    persons_io.files.push_back((e.path() / "person.md").string());
  }
  const Scan scans[] = {
      {"vault index", "get_vault_index", &index_io},
      {"in-progress reports", "get_in_progress_reports", &scan_io},
      {"appointments", "list_appointments", &scan_io},
      {"persons summary", "get_all_persons_summary", &persons_io},
  };
  auto host = start_host();
  int id = 0;
  for (const Scan& s : scans) {
    std::string req = "{\"id\":" + std::to_string(++id) + ",\"cmd\":\"" + s.cmd + "\",\"args\":{\"vaultPath\":\"" +
                      g_vault + "\"}}\n";
    host->send(req);
    std::string reply = host->read_line();  // warm
    if (reply.find("\"ok\":") == std::string::npos) std::fprintf(stderr, "%s failed: %.300s\n", s.cmd, reply.c_str());
    if (!g_save.empty()) std::ofstream(fs::path(g_save) / (std::string(s.cmd) + ".json"), std::ios::binary) << reply;
    std::vector<double> times, floors;
    for (int r = 0; r < g_runs; ++r) {
      floors.push_back(mv::bench::time_floor(*s.floor_set));
      auto t = Clock::now();
      host->send(req);
      reply = host->read_line();
      times.push_back(seconds_since(t));
    }
    print_ratio(s.name, median(times), median(floors), "ms", 1e3);
    std::printf("%-28s %10.2f MB reply\n", "", static_cast<double>(reply.size()) / 1e6);
  }
  // The calendar's first read, the days of one month grid, against one thread listing the same
  // folders and only stating the reports: every report's stat is checked as for the whole list.
  // One grid in the middle of the synthetic vault's years, one past them (no appointments).
  const std::pair<const char*, const char*> grids[] = {{"2022-02-28", "2022-04-10"}, {"2026-11-30", "2027-01-10"}};
  for (const auto& [from, to] : grids) {
    std::string req = "{\"id\":" + std::to_string(++id) + ",\"cmd\":\"list_appointments\",\"args\":{\"fromDate\":\"" +
                      from + "\",\"toDate\":\"" + to + "\",\"vaultPath\":\"" + g_vault + "\"}}\n";
    std::string reply;
    std::vector<double> times, floors;
    for (int r = 0; r < g_runs; ++r) {
      floors.push_back(mv::bench::time_stat_floor(scan_io));
      auto t = Clock::now();
      host->send(req);
      reply = host->read_line();
      times.push_back(seconds_since(t));
    }
    if (reply.find("\"ok\":") == std::string::npos) std::fprintf(stderr, "range read failed: %.300s\n", reply.c_str());
    print_ratio(("appointments " + std::string(from).substr(0, 7) + " grid").c_str(), median(times), median(floors),
                "ms", 1e3);
    std::printf("%-28s %10.2f MB reply (stat floor)\n", "", static_cast<double>(reply.size()) / 1e6);
  }
  host.reset();

  // Peak memory of a fresh host answering the appointments once.
  std::vector<double> peaks;
  double reply_mb = 0, base_mb = 0;
  for (int r = 0; r < std::min(g_runs, 3); ++r) {
    auto h = start_host();
    h->send(quick_call(0));
    h->read_line();
    base_mb = static_cast<double>(proc_status(h->pid(), "VmHWM")) / 1e3;
    h->send("{\"id\":1,\"cmd\":\"list_appointments\",\"args\":{\"vaultPath\":\"" + g_vault + "\"}}\n");
    std::string reply = h->read_line();
    reply_mb = static_cast<double>(reply.size()) / 1e6;
    peaks.push_back(static_cast<double>(proc_status(h->pid(), "VmHWM")) / 1e3);
  }
  double peak = median(peaks);
  std::printf("%-28s %10.1f MB peak (%.1f MB at start)   reply %.1f MB   ratio %5.2fx\n", "appointments memory", peak,
              base_mb, reply_mb, reply_mb > 0 ? peak / reply_mb : 0.0);
}

// The time to read one file once into a new buffer of its size (open, read whole, close), as
// any reader that keeps its text does, the best of three. The buffer is a new string's: a fresh
// mapping filled with zeros, then read into. Its own mapping at every size, as a block of tens of
// megabytes always is, so that the floor does not take the block the previous read freed.
double time_read_once(const fs::path& file) {
  double best = 1e9;
  const std::size_t size = fs::file_size(file);
  for (int k = 0; k < 3; ++k) {
    auto t = Clock::now();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::runtime_error("cannot map a buffer");
    char* buf = static_cast<char*>(map);
    std::memset(buf, 0, size);
    std::size_t total = 0;
    for (ssize_t n; total < size && (n = ::read(fd, buf + total, size - total)) > 0;)
      total += static_cast<std::size_t>(n);
    ::close(fd);
    ::munmap(map, size);
    if (total != size) throw std::runtime_error("short read of " + file.string());
    best = std::min(best, seconds_since(t));
  }
  return best;
}

void write_file(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// An ordinary person record of a few hundred bytes.
std::string small_person(int i) {
  return "---\nperson_id: p" + std::to_string(i) + "\nname: Person" + std::to_string(i) +
         " Jansen\ndate_of_birth: 1960-01-0" + std::to_string(1 + i % 9) + "\ncompanies:\n- name: Company " +
         std::to_string(i) +
         "\n  department: Operations\n  active: true\ncity: Utrecht\n---\n\nA few lines of notes.\n";
}

// An ordinary organisation record.
std::string small_company(int i) {
  return "---\nname: Company " + std::to_string(i) +
         "\norganization_type: client\ndeadline_hours: 48\ncontact:\n  city: Utrecht\n  phone: '0301234567'\n---\n\n"
         "Contract notes.\n";
}

// One long record among four ordinary ones: a person or an organisation whose record holds `mib`
// MiB of text, as a `notes:` literal block in its front matter ("notes") or as its body.
struct LargeCase {
  const char* name;
  const char* cmd;
  bool company;
  bool in_front_matter;
};

// Writes the vault of the case and answers the long record's file.
fs::path make_large_vault(const fs::path& vault, const LargeCase& c, std::size_t mib) {
  fs::remove_all(vault);
  fs::create_directories(vault / "_meta");
  for (int i = 0; i < 4; ++i) {
    if (c.company)
      write_file(vault / "_meta" / "companies" / ("company-" + std::to_string(i) + ".md"), small_company(i));
    else
      write_file(vault / ("Person" + std::to_string(i) + " Jansen (1960)") / "person.md", small_person(i));
  }
  // Quotes, backslashes, tabs and non-ASCII text among plain words, as notes hold them.
  const std::string line =
      "Consultation 3: \"back pain\" \\ C:\\work\tfindings, advice given \u2014 caf\u00e9 visit.\n";
  std::string text = c.company ? "---\nname: Big Company\norganization_type: client\n"
                               : "---\nperson_id: big\nname: Big Record\ndate_of_birth: 1970-01-01\n";
  const std::string last = c.company ? "deadline_hours: 24\n---\n\n" : "city: Utrecht\n---\n\n";
  if (c.in_front_matter) {
    text += "notes: |\n";
    while (text.size() < (mib << 20)) text.append("  ").append(line);
    text += last;
    if (!c.company) text += "Short notes.\n";
  } else {
    text += last;
    while (text.size() < (mib << 20)) text += line;
  }
  const fs::path big =
      c.company ? vault / "_meta" / "companies" / "big-company.md" : vault / "Big Record" / "person.md";
  write_file(big, text);
  return big;
}

// The persons summary and the companies list of a vault with one long record, through the host,
// against reading that record's file once. The goal: at most twice the floor at every size.
void bench_large() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path vault = fs::path(tmp && *tmp ? tmp : "/tmp") / ("mv-bench-large-" + std::to_string(::getpid()));
  const LargeCase cases[] = {
      {"persons notes", "get_all_persons_summary", false, true},
      {"persons body", "get_all_persons_summary", false, false},
      {"companies body", "get_all_companies", true, false},
      {"companies notes", "get_all_companies", true, true},
  };
  constexpr double kGoal = 2.0;
  bool met = true;
  for (const LargeCase& c : cases) {
    for (std::size_t mib : {16, 32, 64}) {
      const fs::path big = make_large_vault(vault, c, mib);
      const std::string req =
          "{\"id\":1,\"cmd\":\"" + std::string(c.cmd) + "\",\"args\":{\"vaultPath\":\"" + vault.string() + "\"}}\n";
      auto host = start_host();
      host->send(req);
      std::string_view reply = host->next_line();  // warm
      if (!reply.starts_with("{\"id\":1,\"ok\":"))
        std::fprintf(stderr, "%s failed: %.300s\n", c.cmd, std::string(reply.substr(0, 300)).c_str());
      if (!g_save.empty()) {
        std::string file = std::string(c.company ? "companies-" : "persons-") +
                           (c.in_front_matter ? "notes-" : "body-") + std::to_string(mib) + ".json";
        std::ofstream(fs::path(g_save) / file, std::ios::binary) << reply << '\n';
      }
      std::vector<double> times, floors;
      for (int r = 0; r < g_runs; ++r) {
        floors.push_back(time_read_once(big));
        auto t = Clock::now();
        host->send(req);
        std::string_view line = host->next_line();
        times.push_back(seconds_since(t));
        if (!line.starts_with("{\"id\":1,\"ok\":")) std::fprintf(stderr, "%s failed\n", c.cmd);
      }
      host.reset();
      const double value = median(times), floor = median(floors);
      const std::string name = std::string(c.name) + ", " + std::to_string(mib) + " MiB";
      print_ratio(name.c_str(), value, floor, "ms", 1e3);
      if (value > kGoal * floor) {
        met = false;
        std::printf("%-28s above the goal of %.1fx\n", "", kGoal);
      }
    }
  }
  fs::remove_all(vault);
  std::printf("%-28s %s\n", "large records", met ? "every case within 2x its floor" : "GOAL MISSED");
}

bool take_flag(std::string_view arg, std::string_view name, std::string& out) {
  std::string prefix = "--" + std::string(name) + "=";
  if (!arg.starts_with(prefix)) return false;
  out = std::string(arg.substr(prefix.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape): a benchmark ends on its first exception
  if (argc == 2 && std::strcmp(argv[1], "--echo") == 0) return run_echo();
  std::signal(SIGPIPE, SIG_IGN);
  g_self = fs::canonical("/proc/self/exe").string();
  mv::bench::VaultShape shape;
  shape.persons = 10000;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (take_flag(argv[i], "host", v))
      g_host = v;
    else if (take_flag(argv[i], "vault", v))
      g_vault = v;
    else if (take_flag(argv[i], "persons", v))
      shape.persons = std::atoi(v.c_str());
    else if (take_flag(argv[i], "episodes", v))
      shape.episodes_per_person = std::atoi(v.c_str());
    else if (take_flag(argv[i], "reports", v))
      shape.reports_per_episode = std::atoi(v.c_str());
    else if (take_flag(argv[i], "runs", v))
      g_runs = std::max(1, std::atoi(v.c_str()));
    else if (take_flag(argv[i], "save-replies", v))
      g_save = v;
    else if (take_flag(argv[i], "only", v))
      only = v;
    else {
      std::fprintf(stderr, "bench_host: unknown option %s\n", argv[i]);
      return 2;
    }
  }
#ifdef MV_BENCH_BUILT_HOST
  if (g_host.empty()) g_host = MV_BENCH_BUILT_HOST;
#endif
  if (g_host.empty()) {
    std::fprintf(stderr, "usage: bench_host --host=<mavrel-vuvod-host> [--vault=DIR] [--persons=N] [--runs=N]\n");
    return 2;
  }
  g_host = fs::absolute(g_host).string();
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpdir = tmp && *tmp ? tmp : "/tmp";
  const bool temp_vault = g_vault.empty();
  if (temp_vault) g_vault = tmpdir + "/mv-bench-vault-" + mv::bench::shape_tag(shape);
  g_empty_vault = tmpdir + "/mv-bench-empty-vault";
  fs::create_directories(g_empty_vault);
  if (!g_save.empty()) fs::create_directories(g_save);

  if (only.empty() || only == "roundtrip") bench_round_trip();
  if (only.empty() || only == "large") bench_large();
  if (only.empty() || only == "scans") {
    fs::path stamp = fs::path(g_vault) / ".complete";
    if (!fs::exists(stamp)) {
      std::fprintf(stderr, "generating %s ...\n", g_vault.c_str());
      auto stats = mv::bench::make_vault(g_vault, shape);
      std::ofstream(stamp) << stats.files << " files\n";
    }
    bench_scans();
    if (temp_vault)
      std::fprintf(stderr, "the generated vault stays in %s for later runs (remove it with rm -rf)\n", g_vault.c_str());
  }
  return 0;
}
