// Reading and writing one person record (a full front matter of 41 fields, two company links
// and extra keys) in YAML and JSON, each beside its floor: the bare event scan of the same text
// by the YAML parser, and the generic parse of the same JSON text.
//
//   bench_records [google benchmark flags]

#include <benchmark/benchmark.h>

#include <string>

#include <yaml.h>

#include "core/json_node.h"
#include "core/record.h"
#include "modules/person/person_metadata.h"

namespace {

// The quotes keep bsn and the phone numbers text, so a leading zero survives as in '012345678'.
// `|-` keeps the line break between the two tasks and drops the last one.
const std::string kYaml = R"(person_id: 3f2a9c1e7b6d4e5f8a9b0c1d2e3f4a5b
name: Jan de Vries
date_of_birth: 1980-04-12
companies:
- name: Example Works B.V.
  department: Logistics/Warehouse
  start_date: 2015-03-01
  end_date: null
  active: true
  relationship: employed
- name: Arbo Centrum Noord
  department: null
  start_date: null
  end_date: null
  active: false
  relationship: professional
person_roles:
- client
created_at: 1718000000
bsn: '012345678'
initials: J.
first_name: Jan
prefix: de
last_name: Vries
gender: man
age: 44
phone: '0612345678'
mobile: '0687654321'
business_email: jan@example.org
address: Dorpsstraat 12
postal_code: 1234 AB
city: Utrecht
country: Nederland
job_title: Order picker
work_schedule: full-time
work_hours_per_week: 36.0
work_start_date: 2015-03-01
work_tasks: |-
  Picking orders
  Loading trucks
physical_demands: Lifting up to 25 kg
mental_demands: Time pressure
can_supervise: false
is_private: false
alpha:
  b: 1
  a: [x, y]
zeta: 2024-06-01
)";

// Counts the parser's events, the stream end included, and builds nothing from them. libyaml reads
// straight from the caller's buffer, so text must stay alive until the parser is deleted. A parse
// error ends the loop early with a smaller count.
std::size_t scan_events(const std::string& text) {
  yaml_parser_t p;
  yaml_parser_initialize(&p);
  yaml_parser_set_input_string(&p, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  std::size_t n = 0;
  yaml_event_t e;
  while (yaml_parser_parse(&p, &e)) {
    // Read before the delete, which wipes the event.
    bool end = e.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&e);
    ++n;
    if (end) break;
  }
  yaml_parser_delete(&p);
  return n;
}

void BM_yaml_event_scan_floor(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scan_events(kYaml));
}

// A failed parse aborts the run, so an early error return can't pass for a fast result.
void BM_person_from_yaml(benchmark::State& state) {
  for (auto _ : state) {
    auto r = mv::core::from_yaml_text<mv::person::PersonMetadata>(kYaml);
    if (!r) std::abort();
    benchmark::DoNotOptimize(r);
  }
}

void BM_person_to_yaml(benchmark::State& state) {
  // Parsed once outside the loop, so only the writing is timed.
  auto p = *mv::core::from_yaml_text<mv::person::PersonMetadata>(kYaml);
  for (auto _ : state) {
    auto r = mv::core::to_yaml_text(p);
    if (!r) std::abort();
    benchmark::DoNotOptimize(r);
  }
}

// The JSON text comes from the same record as in BM_person_from_json_text and is made before the
// loop. Both therefore parse the same text, and the gap between them is the cost of turning JSON
// into the typed record.
void BM_json_generic_parse_floor(benchmark::State& state) {
  auto p = *mv::core::from_yaml_text<mv::person::PersonMetadata>(kYaml);
  std::string text = mv::core::to_json_value(p).dump();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

void BM_person_from_json_text(benchmark::State& state) {
  auto p = *mv::core::from_yaml_text<mv::person::PersonMetadata>(kYaml);
  std::string text = mv::core::to_json_value(p).dump();
  for (auto _ : state) {
    auto r = mv::core::from_json_text<mv::person::PersonMetadata>(text);
    if (!r) std::abort();
    benchmark::DoNotOptimize(r);
  }
}

// Times building the JSON value and dumping it to text together; the YAML parse stays outside the
// loop.
void BM_person_to_json(benchmark::State& state) {
  auto p = *mv::core::from_yaml_text<mv::person::PersonMetadata>(kYaml);
  for (auto _ : state) benchmark::DoNotOptimize(mv::core::to_json_value(p).dump());
}

}  // namespace

BENCHMARK(BM_yaml_event_scan_floor);
BENCHMARK(BM_person_from_yaml);
BENCHMARK(BM_person_to_yaml);
BENCHMARK(BM_json_generic_parse_floor);
BENCHMARK(BM_person_from_json_text);
BENCHMARK(BM_person_to_json);

// Initialize takes the benchmark flags out of argv and has to come before the run, which uses
// them.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
