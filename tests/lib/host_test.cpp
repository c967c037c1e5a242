// The headless host: the program's table over JSON lines on stdin and stdout.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

// POSIX leaves it to the program to declare environ. It is passed to posix_spawn so that the host
// runs with the test's own environment.
extern char** environ;

namespace {

using nlohmann::json;

// exit_code stays -1 if the host could not be started, and is also -1 if a signal ended it. raw
// keeps the unparsed output for failure messages.
struct HostRun {
  std::vector<json> lines;
  std::string raw;
  int exit_code = -1;
};

// Starts the built host with `args`, writes `input` to its stdin, closes it, and collects
// every line of stdout until the host ends.
HostRun run_host(const std::vector<std::string>& args, const std::string& input) {
  std::string exe = std::string(MV_BINARY_DIR) + "/mavrel-vuvod-host";
  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the host; the copies made by adddup2 on 0
  // and 1 do not carry the flag. If the host inherited the write end of its own stdin, it would
  // never see the end of input.
  EXPECT_EQ(::pipe2(in_pipe, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  std::vector<char*> argv{exe.data()};
  // argv needs writable char pointers, so the arguments are copied into strings that live until
  // the spawn. The pointers stay valid because copy is not changed after they are taken.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so rc is tested directly and errno plays no part.
  int rc = ::posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  // The parent then closes the ends that belong to the host. If it kept the write end of the
  // output pipe, the read loop would not reach end of file after the host exits.
  posix_spawn_file_actions_destroy(&fa);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  HostRun run;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << exe;
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    return run;
  }
  // Write everything, then read; the inputs here are small enough for the pipe buffer.
  std::size_t off = 0;
  // write may accept only part of the data, so off records how far it got. Closing the pipe
  // afterwards is what tells the host that the input has ended.
  while (off < input.size()) {
    ssize_t n = ::write(in_pipe[1], input.data() + off, input.size() - off);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  ::close(in_pipe[1]);
  char buf[4096];
  for (;;) {
    pollfd p{out_pipe[0], POLLIN, 0};
    // The 30 seconds apply to each wait for output, not to the whole run. When the host closes
    // stdout, poll returns and the read gives 0, which ends the loop. On a timeout the host is
    // killed so that waitpid below cannot block.
    if (::poll(&p, 1, 30000) <= 0) {
      ADD_FAILURE() << "host did not finish";
      ::kill(pid, SIGKILL);
      break;
    }
    ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
    if (n <= 0) break;
    run.raw.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream ss(run.raw);
  std::string line;
  while (std::getline(ss, line)) run.lines.push_back(json::parse(line));
  return run;
}

// Keys are the ids as JSON text, which keeps types apart: the number 1 becomes 1, the string four
// becomes "four" with its quotes, and a null id becomes null. Of two lines with the same id, the
// later one stays.
std::map<std::string, json> by_id(const HostRun& r) {
  std::map<std::string, json> out;
  for (const auto& l : r.lines) out[l.at("id").dump()] = l;
  return out;
}

TEST(Host, SpeaksJsonLines) {
  mv::test::TempDir dir;
  auto file = dir.write("settings.json", "{\"a\": 1}\n");
  std::string input;
  input += json{{"id", 1}, {"cmd", "read_export_file"}, {"args", {{"path", file.string()}}}}.dump() + "\n";
  input += R"({"id":2,"cmd":"no_such_command","args":{}})"
           "\n";
  input += R"({"id":3,"cmd":"read_export_file","args":{}})"
           "\n";
  // An id may be a string as well as a number, and it has to come back with the same type.
  input +=
      json{{"id", "four"}, {"cmd", "read_export_file"}, {"args", {{"path", (dir / "gone.json").string()}}}}.dump() +
      "\n";
  // Has no args member at all, and the name is wrong only in its first letter, so the expected
  // answer is about the name.
  input += R"({"id":5,"cmd":"Read_export_file"})"
           "\n";
  input += "\n";  // blank lines are skipped
  input += "this is not json\n";
  // An unknown extra member and a carriage return before the line break are both tolerated: the
  // command still runs and fails only because there is no file x.
  input += R"({"id":7,"cmd":"read_export_file","args":{"path":"x"},"extra":true})"
           "\r\n";

  HostRun r = run_host({"--stdio"}, input);
  EXPECT_EQ(r.exit_code, 0);
  // Eight lines go in and the blank one gets no answer, so seven come out.
  ASSERT_EQ(r.lines.size(), 7u) << r.raw;
  // Answers are looked up by id, so the test does not depend on the order in which the host writes
  // them.
  auto got = by_id(r);
  EXPECT_EQ(got["1"], (json{{"id", 1}, {"ok", "{\"a\": 1}\n"}}));
  EXPECT_EQ(got["2"], (json{{"id", 2}, {"err", "Command no_such_command not found"}}));
  EXPECT_EQ(got["3"], (json{{"id", 3},
                            {"err",
                             "invalid args `path` for command `read_export_file`: command read_export_file "
                             "missing required key path"}}));
  EXPECT_EQ(got["\"four\""],
            (json{{"id", "four"},
                  {"err", {{"type", "FileNotFound"}, {"message", "No such file or directory (os error 2)"}}}}));
  EXPECT_EQ(got["5"], (json{{"id", 5}, {"err", "Command Read_export_file not found"}}));
  // The line that is not JSON has no id to return, so its answer carries null.
  ASSERT_TRUE(got.count("null"));
  EXPECT_TRUE(got["null"]["err"].is_string());
  EXPECT_EQ(got["7"]["err"]["type"], "FileNotFound");
  for (const auto& l : r.lines) EXPECT_EQ(l.size(), 2u) << l.dump();  // id and one of ok/err
}

TEST(Host, RefusesToStartWithoutStdio) {
  HostRun r = run_host({}, "");
  // A refusal shows as exit code 2 with nothing on stdout, so a reader of JSON lines does not meet
  // stray text.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.lines.empty());
}

}  // namespace

// The serving loop in-process, over a table of its own: events and answers from many threads
// come out as whole lines, and the loop waits for every call before it returns.
#include <cstdio>
#include <mutex>
#include <thread>

#include "core/json_util.h"
#include "core/record.h"
#include "core/value_json_text.h"
#include "host/stdio_host.h"
#include "lib/command_table.h"
#include "modules/companies/company_metadata.h"
#include "modules/person/persons.h"
#include "modules/reports/appointments.h"
#include "modules/reports/in_progress.h"

namespace {

TEST(Host, EventsAndAnswersFromManyThreadsAreWholeLines) {
  auto table = mv::lib::CommandTable::make({
      mv::lib::command(
          "work", mv::lib::Mode::Task,
          [](const mv::lib::App& app, std::uint32_t n) -> mv::lib::Reply {
            // The 2000 characters make each event line long, which gives unsynchronised writes
            // from several threads a real chance to mix.
            app.emit("report-generation-updated", nlohmann::json{{"n", n}, {"text", std::string(2000, 'x')}});
            // Returns its argument, and the input below uses the same number as id and as n, so
            // each answer can be checked against its own id.
            return nlohmann::json(n);
          },
          mv::lib::arg<std::uint32_t>("n")),
      mv::lib::command("here", mv::lib::Mode::MainThread,
                       [](const mv::lib::App&) -> mv::lib::Reply { return nlohmann::json("main"); }),
  });
  ASSERT_TRUE(table);
  std::string input;
  for (int i = 0; i < 40; ++i)
    input += "{\"id\":" + std::to_string(i) + ",\"cmd\":\"work\",\"args\":{\"n\":" + std::to_string(i) + "}}\n";
  input += "{\"id\":\"m\",\"cmd\":\"here\"}\n";
  std::istringstream in(input);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // Runs in this thread until the input ends and the calls are done, so the output can be read
  // back right away without waiting.
  EXPECT_EQ(mv::host::serve_stdio(in, out, *table), 0);
  std::fflush(out);
  std::fseek(out, 0, SEEK_SET);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  std::fclose(out);

  std::istringstream lines(text);
  std::string line;
  int answers = 0, events = 0;
  std::set<std::uint32_t> event_ns;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line);  // a torn line would not parse
    // Events and answers share one stream; the event member is what tells them apart.
    if (j.contains("event")) {
      ++events;
      EXPECT_EQ(j["event"], "report-generation-updated");
      event_ns.insert(j["payload"]["n"].get<std::uint32_t>());
    } else {
      ++answers;
      if (j["id"] == "m")
        EXPECT_EQ(j["ok"], "main");
      else
        EXPECT_EQ(j["ok"], j["id"]);
    }
  }
  // Forty work calls plus the one main-thread call.
  EXPECT_EQ(answers, 41);
  EXPECT_EQ(events, 40);
  // Forty events with forty different numbers means that no event was lost and none was written
  // twice.
  EXPECT_EQ(event_ns.size(), 40u);
}

}  // namespace

namespace {

// Everything the host writes for `input` over `table`.
std::string serve_text(const mv::lib::CommandTable& table, const std::string& input) {
  // serve_stdio takes a C++ stream for input but a C FILE for output, hence the temporary file.
  // The text is returned unparsed, so the tests can compare it byte for byte.
  std::istringstream in(input);
  std::FILE* out = std::tmpfile();
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(mv::host::serve_stdio(in, out, table), 0);
  std::fflush(out);
  std::fseek(out, 0, SEEK_SET);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  std::fclose(out);
  return text;
}

TEST(Host, LongListingsAreWrittenExactlyAsOneCompactPassWouldWriteThem) {
  // Items with escapes, non-ASCII text, control characters, floats, big and negative integers.
  nlohmann::json items = nlohmann::json::array();
  // The values cross the usual number limits: n runs from -4500 to 4500, score moves in quarters
  // such as 0.25 and 0.5, and big is the largest unsigned 64-bit number, which a signed one cannot
  // hold.
  for (int i = 0; i < 9001; ++i) {
    items.push_back({{"name", "Zoë \"" + std::to_string(i) + "\"\\\n\t\x01\x7f"},
                     {"score", i * 0.25},
                     {"n", static_cast<std::int64_t>(i) - 4500},
                     {"big", 18446744073709551615ull},
                     {"tags", nlohmann::json::array({"a", nullptr, true})}});
  }
  // Here the long array is a member of an object, with other members on both sides of it in key
  // order: empty, entries, total.
  nlohmann::json wrapped = {{"entries", items}, {"total", 9001}, {"empty", nlohmann::json::object()}};
  nlohmann::json broken = items;
  // The bad text is far into the listing, so it turns up after thousands of valid items and not at
  // the start.
  broken[7000]["name"] = std::string("bad \xC3\x28 byte");
  auto table = mv::lib::CommandTable::make({
      mv::lib::command("list_appointments", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> mv::lib::Reply { return items; }),
      mv::lib::command("get_vault_index", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> mv::lib::Reply { return wrapped; }),
      mv::lib::command("get_in_progress_reports", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> mv::lib::Reply { return broken; }),
  });
  ASSERT_TRUE(table);
  // Without floats, the compact form is nlohmann's own.
  nlohmann::json plain = {{"s", "Zo\xC3\xAB \"q\"\\\n\t\b\f\r\x01\x1f\x7f/"},
                          {"n", -3},
                          {"u", 18446744073709551615ull},
                          {"b", false},
                          {"z", nullptr},
                          {"a", nlohmann::json::array()}};
  // Ties dump_compact to the library's own output first, because the expected lines below are
  // built with it.
  EXPECT_EQ(mv::core::dump_compact(plain), plain.dump());
  EXPECT_EQ(serve_text(*table, "{\"id\":1,\"cmd\":\"list_appointments\"}\n"),
            "{\"id\":1,\"ok\":" + mv::core::dump_compact(items) + "}\n");
  EXPECT_EQ(serve_text(*table, "{\"id\":\"x\",\"cmd\":\"get_vault_index\"}\n"),
            "{\"id\":\"x\",\"ok\":" + mv::core::dump_compact(wrapped) + "}\n");
  // Text that is not UTF-8 anywhere in the listing: the whole line is written with it replaced.
  nlohmann::json line = {{"id", 2}, {"ok", broken}};
  // The arguments ask for one line without indentation, non-ASCII text kept as it is, and broken
  // bytes replaced; under the default setting dump would throw on them.
  EXPECT_EQ(serve_text(*table, "{\"id\":2,\"cmd\":\"get_in_progress_reports\"}\n"),
            line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

TEST(Host, TypedListingsAreWrittenAsTheirJsonValueWouldBe) {
  // Every optional member present and absent, escapes, non-ASCII text and, once, bytes that are
  // not UTF-8 (replaced, as the whole line would be); enough items to be written in slices.
  std::vector<mv::reports::AppointmentEntry> appointments;
  // The remainders mix the optional members: entry 0 has neither title nor report_type, 1 has
  // both, 3 only the report_type and 5 only the title.
  for (int i = 0; i < 9001; ++i) {
    mv::reports::AppointmentEntry e;
    e.patient = "Zo\xC3\xAB \"" + std::to_string(i) + "\"\\\n\t\x01\x7f";
    e.specialty = "bedrijfsarts";
    e.episode = "Episode " + std::to_string(i % 7);
    e.filename = std::to_string(20240101 + i) + ".md";
    e.datetime = "2024-01-01T10:00";
    e.has_time = i % 2 == 0;
    if (i % 3 != 0) e.title = "Title \u00e9 " + std::to_string(i);
    if (i % 5 != 0) e.report_type = "consultation";
    appointments.push_back(std::move(e));
  }
  // 7000 is not a multiple of 3, so this entry already had a title; only its text changes, and the
  // pattern of present and absent members stays.
  appointments[7000].title = std::string("bad \xC3\x28 byte");
  std::vector<mv::reports::InProgressReport> in_progress;
  // Sixty-four is two to the sixth, one bit for each of the six optional texts below, so every
  // combination of them occurs once. For i = 5, bits 0 and 2 are set, which gives error and
  // report_type only.
  for (int i = 0; i < 64; ++i) {
    mv::reports::InProgressReport r;
    r.patient = "P/" + std::to_string(i);
    r.specialty = "s";
    r.episode = "e";
    r.filename = "f\r.md";
    r.status = static_cast<mv::reports::ReportStatus>(i % 3);
    auto some = [&](int bit, const char* text) {
      return (i >> bit) & 1 ? std::optional<std::string>(text) : std::nullopt;
    };
    r.error = some(0, "boom \"x\"");
    r.title = some(1, "T");
    r.report_type = some(2, "intake");
    r.company = some(3, "Acme");
    r.arbodienst = some(4, "Arbo");
    r.appointment_datetime = some(5, "2024-02-02");
    // Odd entries get values just under the unsigned 64-bit maximum, which would come out negative
    // if written as signed.
    if (i % 2) r.created_at = 18446744073709551615ull - static_cast<unsigned>(i);
    // Absent for multiples of 4. The largest value is 63 * 12 = 756.
    if (i % 4) r.deadline_hours = static_cast<std::uint32_t>(i * 12);
    r.can_retry = i % 3 == 1;
    in_progress.push_back(std::move(r));
  }
  using mv::lib::Listing;
  auto table = mv::lib::CommandTable::make({
      mv::lib::command("list_appointments", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> mv::core::Result<Listing<mv::reports::AppointmentEntry>> {
                         // The body returns a typed Listing where other commands return a JSON
                         // Reply. The expected line is built from JSON values, so both forms have
                         // to give the same bytes.
                         return Listing<mv::reports::AppointmentEntry>{appointments};
                       }),
      mv::lib::command("get_in_progress_reports", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> mv::core::Result<Listing<mv::reports::InProgressReport>> {
                         return Listing<mv::reports::InProgressReport>{in_progress};
                       }),
      mv::lib::command("get_vault_index", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> mv::core::Result<Listing<mv::reports::InProgressReport>> {
                         // An empty listing has to be written as an empty array, not as null or a
                         // missing member.
                         return Listing<mv::reports::InProgressReport>{};
                       }),
  });
  ASSERT_TRUE(table);
  // Builds the expected line the plain way: each item through to_json into one array, then the
  // whole line through the library in a single pass, with broken bytes replaced.
  auto line_of = [](const json& id, const auto& items) {
    json arr = json::array();
    for (const auto& item : items) arr.push_back(json(mv::reports::to_json(item)));
    json line = {{"id", id}, {"ok", arr}};
    return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  };
  EXPECT_EQ(serve_text(*table, "{\"id\":1,\"cmd\":\"list_appointments\"}\n"), line_of(1, appointments));
  EXPECT_EQ(serve_text(*table, "{\"id\":\"p\",\"cmd\":\"get_in_progress_reports\"}\n"), line_of("p", in_progress));
  EXPECT_EQ(serve_text(*table, "{\"id\":3,\"cmd\":\"get_vault_index\"}\n"), "{\"id\":3,\"ok\":[]}\n");
}

TEST(Host, RecordAnswersAreWrittenAsTheirJsonValueWouldBe) {
  // Each kind of escape and what needs none, as the answer must spell it.
  const std::vector<std::pair<std::string, std::string>> spelled = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"/", "/"},
      {"\b", "\\b"},
      {"\f", "\\f"},
      {"\n", "\\n"},
      {"\r", "\\r"},
      {"\t", "\\t"},
      {std::string(1, '\0'), "\\u0000"},
      {"\x01", "\\u0001"},
      {"\x1b", "\\u001b"},
      {"\x1f", "\\u001f"},
      {"\x7f", "\x7f"},
      {"a Z 0", "a Z 0"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},
      {"\xE2\x80\x94", "\xE2\x80\x94"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  // Texts made of those pieces: each alone, and long ones (escaped within their own buffer) with
  // escapes at both ends, on every line, everywhere (they more than double the text), or nowhere.
  std::vector<std::pair<std::string, std::string>> texts = spelled;
  // Grows the text and its spelling in step. The size is checked only after a full round of parts,
  // so the text may pass the limit by less than one round: the first call adds 11 bytes a round
  // and ends at most 10 bytes over.
  auto repeat = [&](const std::vector<std::size_t>& parts, std::size_t bytes) {
    std::string text, json;
    while (text.size() < bytes)
      for (std::size_t k : parts) text += spelled[k].first, json += spelled[k].second;
    texts.emplace_back(std::move(text), std::move(json));
  };
  repeat({0, 13, 14, 5}, mv::core::kOwnPieceText);
  repeat({13, 15, 13, 13, 16, 5}, 300000);
  // Every part needs an escape. One round is 10 bytes of text and 36 of spelling, four parts of
  // six characters and six of two, so the result is 3.6 times as long as the text.
  repeat({8, 9, 10, 11, 1, 0, 3, 4, 6, 7}, mv::core::kOwnPieceText + 3);
  // None of these parts needs an escape, so text and spelling are identical.
  repeat({13, 14, 16}, 100000);
  // Wraps the previous text so that the only escapes are its first and last characters. Both
  // joined strings are complete before the vector grows, so reading back() here is fine.
  texts.emplace_back("\"" + texts.back().first + "\n", "\\\"" + texts.back().second + "\\n");

  std::vector<mv::person::PersonSummary> persons;
  for (const auto& [text, json] : texts) {
    mv::person::PersonSummary p;
    p.person_id = "id";
    p.name = text;
    p.folder_name = "f";
    // The same text goes in as a plain member, as a list element and as the last-checked notes, so
    // each of these places has to escape it.
    p.qualified_specialties = {text, "x"};
    p.notes = text;
    persons.push_back(std::move(p));
  }
  mv::companies::CompanyMetadata company;
  company.name = texts.back().first;
  // The second to last text is the one without escapes, while name has the one with an escape at
  // each end.
  company.notes = texts[texts.size() - 2].first;
  // Entries the record keeps as read: keys that are not texts, a repeated key (the last counts).
  mv::core::Value extra = mv::core::Value::mapping();
  extra.append("b", 1);
  extra.append(2, "two");
  // Repeats the key b with texts[2], a slash, in place of the earlier 1. Integer and null keys
  // stand around it, so the writer has to turn keys into texts as to_json_value does.
  extra.append("b", texts[2].first);
  extra.append(nullptr, mv::core::Value::sequence());
  company.extra["a_extra"] = std::move(extra);
  company.extra["z_float"] = 0.5;
  // A copy, so the broken bytes stay out of persons, which is compared on its own below.
  std::vector<mv::person::PersonSummary> broken = persons;
  broken[3].notes = std::string("bad \xC3\x28 byte");
  const std::string long_text = texts.back().first;
  // Enough records to be written in slices on several threads.
  const std::vector<mv::person::PersonSummary> many(5000, persons[5]);

  using mv::core::Result;
  // The bodies return different types on purpose: lists of records, an optional record and a bare
  // string, each needing its own way into the ok member.
  auto table = mv::lib::CommandTable::make({
      mv::lib::command("get_all_persons_summary", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> Result<std::vector<mv::person::PersonSummary>> { return persons; }),
      mv::lib::command("get_professionals", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> Result<std::vector<mv::person::PersonSummary>> { return broken; }),
      mv::lib::command(
          "get_company_metadata", mv::lib::Mode::Task,
          [&](const mv::lib::App&) -> Result<std::optional<mv::companies::CompanyMetadata>> { return company; }),
      mv::lib::command("read_text_file", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> Result<std::string> { return long_text; }),
      mv::lib::command("get_all_companies", mv::lib::Mode::Task,
                       [&](const mv::lib::App&) -> Result<std::vector<mv::person::PersonSummary>> { return many; }),
  });
  ASSERT_TRUE(table);
  // The line the JSON value of the reply gives, broken text replaced.
  auto line_of = [](const json& id, const json& value) {
    json line = {{"id", id}, {"ok", value}};
    return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  };
  const std::string summaries = serve_text(*table, "{\"id\":1,\"cmd\":\"get_all_persons_summary\"}\n");
  EXPECT_EQ(summaries, line_of(1, json(mv::core::to_json_value(persons))));
  // Compares with the spellings written by hand above, so a mistake shared by the host and the
  // JSON library path would still show. The key that follows is part of the search, which pins the
  // closing quote directly after the text.
  for (const auto& [text, spelled_json] : texts)
    EXPECT_NE(summaries.find("\"notes\":\"" + spelled_json + "\",\"person_id\""), std::string::npos)
        << spelled_json.substr(0, 40);
  EXPECT_EQ(serve_text(*table, "{\"id\":2,\"cmd\":\"get_professionals\"}\n"),
            line_of(2, json(mv::core::to_json_value(broken))));
  EXPECT_EQ(serve_text(*table, "{\"id\":3,\"cmd\":\"get_company_metadata\"}\n"),
            line_of(3, json(mv::core::to_json_value(company))));
  // The expected text also comes from the hand-written spelling, without a JSON library in
  // between.
  EXPECT_EQ(serve_text(*table, "{\"id\":4,\"cmd\":\"read_text_file\"}\n"),
            "{\"id\":4,\"ok\":\"" + texts.back().second + "\"}\n");
  EXPECT_EQ(serve_text(*table, "{\"id\":5,\"cmd\":\"get_all_companies\"}\n"),
            line_of(5, json(mv::core::to_json_value(many))));
}

}  // namespace

namespace {

TEST(Host, MainThreadAndInlineCommandsRunOnTheReadingThreadHoweverTheirNameIsWritten) {
  // serve_text runs the serving loop in the calling thread, so this thread is the one that reads
  // the lines.
  const std::thread::id reader = std::this_thread::get_id();
  // Answers true only if the body ran on the reading thread; all three modes share it, so just the
  // mode can change the result.
  auto on_reader = [reader](const mv::lib::App&) -> mv::lib::Reply {
    return json(std::this_thread::get_id() == reader);
  };
  auto table = mv::lib::CommandTable::make({
      mv::lib::command("here", mv::lib::Mode::MainThread, on_reader),
      mv::lib::command("quick", mv::lib::Mode::Inline, on_reader),
      mv::lib::command("task", mv::lib::Mode::Task, on_reader),
  });
  ASSERT_TRUE(table);
  std::string input = R"({"id":1,"cmd":"here"})"
                      "\n"
                      R"({"id":2,"cmd":"h\u0065re"})"
                      "\n"
                      R"({"id":3,"cmd":"task"})"
                      "\n"
                      R"({"id":4,"cmd":"task","args":{"note":"here"}})"
                      "\n"
                      R"({"id":5,"cmd":"t\u0061sk"})"
                      "\n"
                      R"({"id":6,"cmd":"nothing\u0020here"})"
                      "\n"
                      R"({"id":7,"cmd":"quick"})"
                      "\n"
                      R"({"id":8,"cmd":"q\u0075ick"})"
                      "\n";
  std::istringstream lines(serve_text(*table, input));
  std::map<int, json> got;
  for (std::string line; std::getline(lines, line);) {
    json j = json::parse(line);
    // Task answers can overtake others, so the lines are filed by id before they are checked.
    got[j["id"].get<int>()] = j;
  }
  ASSERT_EQ(got.size(), 8u);
  // Main-thread and inline commands are answered on the reading thread, with no hand-off.
  for (int id : {1, 2, 7, 8}) EXPECT_EQ(got[id]["ok"], true) << id;
  // Includes call 4, whose argument mentions here, and call 5, whose name is escaped: both still
  // have to leave the reading thread.
  for (int id : {3, 4, 5}) EXPECT_EQ(got[id]["ok"], false) << id;
  EXPECT_EQ(got[6]["err"], "Command nothing here not found");
}

}  // namespace
