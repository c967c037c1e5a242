// The three vault-wide scans on a synthetic vault (default 10,000 persons × 3 episodes × 12
// reports), each beside its floor: one thread opening and reading once the first 4 KiB of
// every folder and file the scan must look at, measured in the same run with a warm cache. The
// allocator is set up as in the desktop program.
//
//   bench_vault_scans [--vault=<folder>] [--persons=N --episodes=N --reports=N] [benchmark flags]
//
// The vault is generated on first use (a stamp file marks a complete one).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io_floor.h"
#include "lib/memory_return.h"
#include "modules/reports/appointments.h"
#include "modules/reports/in_progress.h"
#include "modules/reports/vault_index.h"
#include "vault_gen.h"

namespace fs = std::filesystem;

namespace {

fs::path g_vault;
mv::bench::IoSet g_index_io, g_scan_io;
double g_index_floor = 0, g_scan_floor = 0;

double best_floor(const mv::bench::IoSet& set) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, mv::bench::time_floor(set));
  return best;
}

template <class F>
void run_against_floor(benchmark::State& state, double floor, F op) {
  op();  // warm
  double total = 0, best = 1e9;
  std::size_t n = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      auto result = op();
      benchmark::DoNotOptimize(result);
    }  // the result is freed inside the timed span too
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    best = std::min(best, s);
    ++n;
  }
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["mean_ms"] = total / static_cast<double>(n) * 1e3;
  state.counters["ratio"] = (total / static_cast<double>(n)) / floor;
  state.counters["best_ratio"] = best / floor;
}

void BM_build_vault_index(benchmark::State& state) {
  run_against_floor(state, g_index_floor, [] { return mv::reports::build_vault_index(g_vault); });
  state.counters["folders"] = static_cast<double>(g_index_io.dirs.size());
  state.counters["files"] = static_cast<double>(g_index_io.files.size());
}

void BM_scan_unreleased_reports(benchmark::State& state) {
  run_against_floor(state, g_scan_floor, [] { return mv::reports::scan_unreleased_reports(g_vault); });
  state.counters["folders"] = static_cast<double>(g_scan_io.dirs.size());
  state.counters["files"] = static_cast<double>(g_scan_io.files.size());
}

void BM_collect_appointments(benchmark::State& state) {
  run_against_floor(state, g_scan_floor, [] { return mv::reports::collect_appointments(g_vault); });
  state.counters["folders"] = static_cast<double>(g_scan_io.dirs.size());
  state.counters["files"] = static_cast<double>(g_scan_io.files.size());
}

bool take_flag(std::string_view arg, std::string_view name, std::string& out) {
  std::string prefix = "--" + std::string(name) + "=";
  if (!arg.starts_with(prefix)) return false;
  out = std::string(arg.substr(prefix.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The scans run with the allocator set up as the desktop program sets it.
  mv::lib::keep_allocator_lean();
  mv::bench::VaultShape shape;
  shape.persons = 10000;
  std::string vault;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (take_flag(argv[i], "vault", v))
      vault = v;
    else if (take_flag(argv[i], "persons", v))
      shape.persons = std::atoi(v.c_str());
    else if (take_flag(argv[i], "episodes", v))
      shape.episodes_per_person = std::atoi(v.c_str());
    else if (take_flag(argv[i], "reports", v))
      shape.reports_per_episode = std::atoi(v.c_str());
    else
      rest.push_back(argv[i]);
  }
  if (vault.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    vault = std::string(tmp && *tmp ? tmp : "/tmp") + "/mv-bench-vault-" + mv::bench::shape_tag(shape);
  }
  g_vault = vault;
  fs::path stamp = g_vault / ".complete";
  if (!fs::exists(stamp)) {
    std::fprintf(stderr, "generating %s ...\n", g_vault.c_str());
    auto stats = mv::bench::make_vault(g_vault, shape);
    std::ofstream(stamp) << stats.files << " files\n";
    std::fprintf(stderr, "  %llu files, %llu bytes\n", static_cast<unsigned long long>(stats.files),
                 static_cast<unsigned long long>(stats.bytes));
  }
  g_index_io = mv::bench::index_io(g_vault);
  g_scan_io = mv::bench::report_scan_io(g_vault);
  g_index_floor = best_floor(g_index_io);
  g_scan_floor = best_floor(g_scan_io);

  benchmark::RegisterBenchmark("build_vault_index", BM_build_vault_index)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("scan_unreleased_reports", BM_scan_unreleased_reports)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("collect_appointments", BM_collect_appointments)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);

  int bargc = static_cast<int>(rest.size());
  benchmark::Initialize(&bargc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
