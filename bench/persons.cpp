// Person listings on a vault of 5,000 persons: the duplicate check and the summaries of all
// persons, each beside its floor, the time to read the same person.md files once on one
// thread (open, read whole, close). Then the summaries of a vault of five persons, one of whose
// records holds a long text (16 and 64 MiB) in its front matter or as its body, beside the time
// to read that one file once.
//
//   bench_persons [--persons=N] [google benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "modules/person/persons.h"

namespace {

namespace fs = std::filesystem;

std::size_t g_persons = 5000;
fs::path g_vault;
std::vector<std::string> g_files;
double g_floor = 0;

const char* kLastNames[] = {"Jansen", "de Vries", "Bakker", "Visser", "Smit", "Meijer", "de Boer", "Mulder"};

// A person.md as the program writes it: identity, contact, work and a company link, notes.
std::string person_md(std::size_t i) {
  std::string last = kLastNames[i % std::size(kLastNames)];
  std::string first = "Person" + std::to_string(i);
  std::string dob =
      "19" + std::to_string(50 + i % 50) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
  std::string s = "---\n";
  s += "person_id: 3f0c9a6e-" + std::to_string(1000 + i % 9000) + "-4a1b-9c2d-5e6f7a8b9c0d\n";
  s += "name: " + first + " " + last + "\n";
  s += "date_of_birth: " + dob + "\n";
  s += "companies:\n- name: Company " + std::to_string(i % 200) +
       "\n  department: Operations/Night\n  start_date: 2019-04-01\n  end_date: null\n  active: true\n  relationship: "
       "employed\n";
  s += "person_roles:\n- client\n";
  s += "created_at: 1700000000\n";
  s += "bsn: '0" + std::to_string(12345678 + i) + "'\n";
  s += "first_name: " + first + "\nlast_name: " + last + "\ngender: F\n";
  s += "phone: '0612345678'\nbusiness_email: p" + std::to_string(i) + "@example.nl\n";
  s +=
      "address: Hoofdstraat " + std::to_string(i % 300) + "\npostal_code: 1234 AB\ncity: Utrecht\ncountry: Nederland\n";
  s += "job_title: Operator\nwork_schedule: full-time\nwork_hours_per_week: 36.0\n";
  s += "work_tasks: Machine operation and quality checks\n";
  s += "---\n\nFree notes about this person, a few lines long.\nSecond line of notes.\n";
  return s;
}

void make_vault() {
  g_vault = fs::temp_directory_path() / ("mv-bench-persons-" + std::to_string(::getpid()));
  fs::remove_all(g_vault);
  for (std::size_t i = 0; i < g_persons; ++i) {
    fs::path dir = g_vault / ("Person" + std::to_string(i) + " " + kLastNames[i % std::size(kLastNames)] + " (19" +
                              std::to_string(50 + i % 50) + ")");
    fs::create_directories(dir / "Occupational Medicine");
    std::ofstream(dir / "person.md") << person_md(i);
    g_files.push_back((dir / "person.md").string());
  }
  fs::create_directories(g_vault / "_meta");
}

double time_floor() {
  auto start = std::chrono::steady_clock::now();
  std::string buf(1 << 16, '\0');
  std::size_t total = 0;
  for (const auto& f : g_files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
  }
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class F>
void run(benchmark::State& state, F body) {
  double total = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  state.counters["persons"] = static_cast<double>(g_persons);
  state.counters["floor_ms"] = g_floor * 1e3;
  state.counters["ratio"] = n == 0 ? 0 : (total / static_cast<double>(n)) / g_floor;
}

void BM_check_duplicate_person(benchmark::State& state) {
  run(state, [] {
    auto r = mv::person::check_duplicate_person("de Vries", "1951-02-11", std::nullopt, g_vault.string());
    if (!r) std::abort();
    benchmark::DoNotOptimize(r);
  });
}

void BM_get_all_persons_summary(benchmark::State& state) {
  run(state, [] {
    auto r = mv::person::get_all_persons_summary(g_vault.string());
    if (!r || r->size() != g_persons) std::abort();
    benchmark::DoNotOptimize(r);
  });
}

void BM_read_person_files_once(benchmark::State& state) {
  run(state, [] { benchmark::DoNotOptimize(time_floor()); });
}

// The time to read one file once into a new buffer of its size (open, read whole, close), as
// any reader that keeps its text does, the best of three.
double time_read_once(const fs::path& file) {
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    auto start = std::chrono::steady_clock::now();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    std::string buf(fs::file_size(file), '\0');
    std::size_t total = 0;
    for (ssize_t n; total < buf.size() && (n = ::read(fd, buf.data() + total, buf.size() - total)) > 0;)
      total += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(buf.data());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Four ordinary persons and one whose record holds `mib` MiB of text: as a `notes:` block scalar
// in the front matter (which the summary does not answer: its notes are the body) or as the body.
void large_record_summary(benchmark::State& state, bool in_front_matter) {
  const std::size_t mib = static_cast<std::size_t>(state.range(0));
  const fs::path vault = fs::temp_directory_path() / ("mv-bench-large-" + std::to_string(::getpid()));
  fs::remove_all(vault);
  for (std::size_t i = 0; i < 4; ++i) {
    fs::create_directories(vault / ("Person" + std::to_string(i)));
    std::ofstream(vault / ("Person" + std::to_string(i)) / "person.md") << person_md(i);
  }
  const std::string line = "Consultation notes: complaints, findings and the advice given at the visit.\n";
  std::string text = "---\nperson_id: big\nname: Big Record\ndate_of_birth: 1970-01-01\n";
  if (in_front_matter) {
    text += "notes: |\n";
    while (text.size() < (mib << 20)) text.append("  ").append(line);
    text += "city: Utrecht\n---\n\nShort notes.\n";
  } else {
    text += "city: Utrecht\n---\n\n";
    while (text.size() < (mib << 20)) text += line;
  }
  const fs::path big = vault / "Big Record" / "person.md";
  fs::create_directories(big.parent_path());
  std::ofstream(big) << text;
  text = std::string();
  const double floor = time_read_once(big);
  double total = 0;
  std::size_t n = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto r = mv::person::get_all_persons_summary(vault.string());
    if (!r || r->size() != 5) std::abort();
    benchmark::DoNotOptimize(r);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++n;
  }
  state.counters["MiB"] = static_cast<double>(mib);
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["ratio"] = n == 0 ? 0 : (total / static_cast<double>(n)) / floor;
  fs::remove_all(vault);
}

}  // namespace

BENCHMARK(BM_read_person_files_once)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_check_duplicate_person)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_get_all_persons_summary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(large_record_summary, front_matter, true)
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(large_record_summary, body, false)
    ->Arg(16)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.starts_with("--persons="))
      g_persons = std::stoul(a.substr(10));
    else
      rest.push_back(argv[i]);
  }
  int rc = static_cast<int>(rest.size());
  make_vault();
  time_floor();  // warm the cache
  g_floor = time_floor();
  benchmark::Initialize(&rc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(g_vault);
  return 0;
}
