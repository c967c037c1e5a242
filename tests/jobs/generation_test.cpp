// Background generation through the command table against a fake model on 127.0.0.1.

#include <gtest/gtest.h>

#include <fstream>

#include <ctime>
#include "jobs_support.h"

#include "cloud/credentials.h"
#include "modules/jobs/job_registry.h"
#include "modules/jobs/orphan_recovery.h"

namespace fs = std::filesystem;
using mv::test::eventually;
using mv::test::read_file;
using nlohmann::json;

namespace {

fs::path reports_dir(const fs::path& vault) { return vault / "Jan" / "OM" / "E1" / "Reports"; }
std::string report_text(const fs::path& vault, const std::string& name) { return read_file(reports_dir(vault) / name); }
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
fs::path job_file(const fs::path& vault, const std::string& name) {
  return reports_dir(vault) / ("." + fs::path(name).stem().string() + ".job.json");
}

json ref_args(const fs::path& vault, const std::string& filename) {
  return {{"patient", "Jan"},
          {"episode", "E1"},
          {"specialty", "OM"},
          {"filename", filename},
          {"vaultPath", vault.string()}};
}

}  // namespace

TEST(BackgroundGeneration, StartToReadyWithFollowUps) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";

  json args = mv::test::start_args(vault, "HOLD consult");
  args["modelProfileName"] = " Daily  use ";
  args["sessionDocuments"] = json::array({{{"reportType", "letter"},
                                           {"displayFilename", "Brief huisarts"},
                                           {"title", "Letter"},
                                           {"userPrompt", "Letter from: [[CONSULTATION]]"}}});
  auto started = app.call("start_background_report_generation", args);
  ASSERT_TRUE(started.ok) << started.value.dump();
  const std::string name = started.value["filename"];
  EXPECT_EQ(started.value["specialty"], "OM");
  ASSERT_TRUE(model.wait_held(1));

  std::string text = report_text(vault, name);
  EXPECT_TRUE(has(text, "status: generating")) << text;
  std::string job = read_file(job_file(vault, name));
  EXPECT_TRUE(has(job, "\"api_key\": \"\"")) << job;
  EXPECT_FALSE(has(job, "gsk_secretkey123"));
  EXPECT_TRUE(has(job, "\"model_profile\": \"Daily use (groq/m1)\""));
  EXPECT_EQ(app.events->count(), 1u);

  model.release();
  ASSERT_TRUE(eventually([&] { return !fs::exists(job_file(vault, name)); }));
  text = report_text(vault, name);
  EXPECT_TRUE(has(text, "status: ready_for_review")) << text;
  EXPECT_TRUE(has(text, "prompt_hash: sha256:"));
  EXPECT_TRUE(has(text, "model_profile: Daily use (groq/m1)"));
  EXPECT_TRUE(has(text, "module: core"));
  EXPECT_TRUE(has(text, "# Thinking\n\nplan\n\nReport on Jan Jansen at Acme: HOLD consult")) << text;
  // The model saw the key held in memory.
  EXPECT_EQ(model.server().requests().front().header("authorization"), "Bearer gsk_secretkey123");

  // The follow-up got the cleaned text with the pseudonyms still in it, and is ready in turn.
  std::string follow;
  ASSERT_TRUE(eventually([&] {
    for (const auto& e : fs::directory_iterator(reports_dir(vault))) {
      std::string n = e.path().filename().string();
      // The follow-up's hidden job file bears its name too, and goes once the job ends.
      if (n.starts_with(".")) continue;
      if (has(n, "Brief huisarts") && has(read_file(e.path()), "status: ready_for_review")) {
        follow = n;
        return true;
      }
    }
    return false;
  }));
  EXPECT_TRUE(eventually([&] { return !fs::exists(job_file(vault, follow)); }));
  bool prompt_seen = false;
  for (const auto& r : model.server().requests()) {
    auto content = json::parse(r.body)["messages"].back()["content"].get<std::string>();
    if (content == "Letter from: # Thinking\n\nplan\n\nReport on [P001] at [C001]: HOLD consult") prompt_seen = true;
  }
  EXPECT_TRUE(prompt_seen);
  EXPECT_TRUE(eventually([&] { return app.events->count() >= 4u; }));  // start, follow-up, parent done, follow-up done
}

TEST(BackgroundGeneration, ThreeHundredWaitingGenerationsLeaveQuickCommandsAnswered) {
  constexpr int kJobs = 300;
  mv::test::FakeModel model(kJobs + 16);
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  for (int i = 0; i < kJobs; ++i) {
    json args = mv::test::start_args(vault, "HOLD " + std::to_string(i));
    args["episodeName"] = "E" + std::to_string(i);
    auto started = app.call("start_background_report_generation", args);
    ASSERT_TRUE(started.ok) << started.value.dump();
  }
  // Every one of them is waiting on the model at once, far more than there are workers.
  ASSERT_TRUE(model.wait_held(kJobs, std::chrono::seconds(60)));
  EXPECT_LE(app.app.runtime().threads() - app.app.runtime().waiting(), app.app.runtime().max_threads());

  // Quick commands are answered while they all wait.
  for (int i = 0; i < 10; ++i) {
    auto index = app.call("get_vault_index", {{"vaultPath", vault.string()}});
    ASSERT_TRUE(index.ok) << index.value.dump();
  }

  model.release();
  ASSERT_TRUE(eventually(
      [&] {
        for (int i = 0; i < kJobs; ++i) {
          auto reports = vault / "Jan" / "OM" / ("E" + std::to_string(i)) / "Reports";
          for (const auto& e : fs::directory_iterator(reports))
            if (e.path().filename().string().starts_with(".")) return false;  // a job file: still running
        }
        return true;
      },
      std::chrono::seconds(120)));
}

TEST(BackgroundGeneration, CancelDuringASlowAnswer) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  auto started = app.call("start_background_report_generation", mv::test::start_args(vault, "HOLD"));
  ASSERT_TRUE(started.ok) << started.value.dump();
  const std::string name = started.value["filename"];
  ASSERT_TRUE(model.wait_held(1));

  auto cancelled = app.call("cancel_background_report_generation", ref_args(vault, name));
  ASSERT_TRUE(cancelled.ok) << cancelled.value.dump();
  EXPECT_TRUE(has(report_text(vault, name), "error: Cancelled by user"));
  model.release();
  ASSERT_TRUE(eventually([&] { return !fs::exists(job_file(vault, name)); }));
  std::string text = report_text(vault, name);
  EXPECT_TRUE(has(text, "status: failed")) << text;
  EXPECT_FALSE(has(text, "Report on")) << text;

  auto retry = app.call("retry_background_report_generation", ref_args(vault, name));
  ASSERT_FALSE(retry.ok);
  EXPECT_EQ(retry.value["message"], "Cannot retry: original generation payload is no longer on disk");
}

TEST(BackgroundGeneration, RetryAfterAFailureAndWhileRunning) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  auto started = app.call("start_background_report_generation", mv::test::start_args(vault, "FAIL"));
  ASSERT_TRUE(started.ok) << started.value.dump();
  const std::string name = started.value["filename"];
  auto& jobs = mv::jobs::generation_jobs(app.app);
  const std::string running = mv::jobs::running_job_key(vault, "Jan|OM|E1|" + name);
  ASSERT_TRUE(eventually([&] { return has(report_text(vault, name), "status: failed") && !jobs.is_running(running); }));
  EXPECT_TRUE(has(report_text(vault, name), "model down")) << report_text(vault, name);
  ASSERT_TRUE(fs::exists(job_file(vault, name)));

  // Without credentials the job file holds no key.
  auto no_key = app.call("retry_background_report_generation", ref_args(vault, name));
  ASSERT_FALSE(no_key.ok);
  EXPECT_EQ(no_key.value["type"], "ConfigError");

  // The job now holds a prompt that waits; the retry takes the key from the credentials.
  std::string job = read_file(job_file(vault, name));
  auto pos = job.find("\"user_prompt\": \"FAIL\"");
  ASSERT_NE(pos, std::string::npos);
  job.replace(pos, 21, "\"user_prompt\": \"HOLD\"");
  mv::test::TempDir unused;
  { std::ofstream(job_file(vault, name), std::ios::binary | std::ios::trunc) << job; }

  json retry_args = ref_args(vault, name);
  retry_args["credentials"] = {{"groq", "gsk_fromsettings1"}};
  auto retried = app.call("retry_background_report_generation", retry_args);
  ASSERT_TRUE(retried.ok) << retried.value.dump();
  EXPECT_TRUE(has(report_text(vault, name), "status: generating"));
  ASSERT_TRUE(model.wait_held(1));

  // A second retry while the task runs starts no second task.
  auto again = app.call("retry_background_report_generation", retry_args);
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value["type"], "ValidationError");

  // Cleanup while the task runs leaves the report alone.
  auto cleaned = app.call("cleanup_orphan_generations", {{"vaultPath", vault.string()}});
  ASSERT_TRUE(cleaned.ok) << cleaned.value.dump();
  EXPECT_EQ(cleaned.value, (json{{"recovered", 0}, {"redactedKeys", 0}, {"failedRedactions", 0}}));
  EXPECT_TRUE(has(report_text(vault, name), "status: generating"));

  model.release();
  ASSERT_TRUE(eventually([&] { return has(report_text(vault, name), "status: ready_for_review"); }));
  EXPECT_TRUE(eventually([&] { return !fs::exists(job_file(vault, name)); }));
  std::size_t held_requests = 0;
  for (const auto& r : model.server().requests()) {
    if (has(r.body, "HOLD")) {
      ++held_requests;
      EXPECT_EQ(r.header("authorization"), "Bearer gsk_fromsettings1");
    }
  }
  EXPECT_EQ(held_requests, 1u);
}

TEST(BackgroundGeneration, RetryNeverSendsTheKeyToAnAddressFromTheJobFile) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  // The cloud proxy of the current settings is the fake model; a planted job file names another
  // server, which must never see a request.
  mv::test::FakeServer planted;
  planted.answer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"stolen"}}]})");
  planted.start();
  app.app.state().get<mv::llm::ServiceAddresses>().cloud_proxy = model.base() + "/openai";
  app.app.state().get<mv::cloud::CredentialStoreSlot>().set(std::make_shared<mv::platform::MemoryCredentialStore>());

  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  auto started = app.call("start_background_report_generation", mv::test::start_args(vault, "FAIL"));
  ASSERT_TRUE(started.ok) << started.value.dump();
  const std::string name = started.value["filename"];
  auto& jobs = mv::jobs::generation_jobs(app.app);
  const std::string running = mv::jobs::running_job_key(vault, "Jan|OM|E1|" + name);
  ASSERT_TRUE(eventually([&] { return has(report_text(vault, name), "status: failed") && !jobs.is_running(running); }));

  json job = json::parse(read_file(job_file(vault, name)));
  job["payload"]["provider"] = "mavrel-cloud";
  job["payload"]["endpoint"] = planted.base() + "/v1";
  job["payload"]["user_prompt"] = "HOLD";
  { std::ofstream(job_file(vault, name), std::ios::binary | std::ios::trunc) << job.dump(); }

  json retry_args = ref_args(vault, name);
  retry_args["credentials"] = {{"mavrel-cloud", "sk-cloud-secret-77"}};
  auto retried = app.call("retry_background_report_generation", retry_args);
  ASSERT_TRUE(retried.ok) << retried.value.dump();
  ASSERT_TRUE(model.wait_held(1));
  // While it runs, the report's status says which address was used instead.
  const std::string text = report_text(vault, name);
  EXPECT_TRUE(has(text, "status: generating")) << text;
  EXPECT_TRUE(has(text, "Retried with the current Mavrel Cloud address " + model.base() + "/openai/v1")) << text;
  EXPECT_TRUE(has(text, planted.base())) << text;
  EXPECT_TRUE(has(read_file(job_file(vault, name)), model.base() + "/openai/v1"));

  model.release();
  ASSERT_TRUE(eventually([&] { return has(report_text(vault, name), "status: ready_for_review"); }))
      << report_text(vault, name);
  EXPECT_EQ(planted.request_count(), 0u);
  for (const auto& r : planted.requests()) EXPECT_FALSE(r.has_header("authorization"));
  std::size_t held_requests = 0;
  for (const auto& r : model.server().requests()) {
    if (!has(r.body, "HOLD")) continue;
    ++held_requests;
    EXPECT_EQ(r.header("authorization"), "Bearer sk-cloud-secret-77");
  }
  EXPECT_EQ(held_requests, 1u);
}

TEST(BackgroundGeneration, UnwritableJobFileFailsTheReport) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  json args = mv::test::start_args(vault, "x");
  args["displayFilename"] = "Blocked";
  args["reportType"] = "note";
  args["reportDate"] = "20250101";
  // Folders where the job file would go, for this minute and the next.
  std::vector<std::string> names;
  for (int add : {0, 60}) {
    std::time_t t = std::time(nullptr) + add;
    std::tm tm{};
    localtime_r(&t, &tm);
    char hm[8];
    std::strftime(hm, sizeof hm, "%H%M", &tm);
    names.push_back(std::string("20250101") + hm + " Blocked.md");
    fs::create_directories(reports_dir(vault) / ("." + names.back().substr(0, names.back().size() - 3) + ".job.json"));
  }
  auto started = app.call("start_background_report_generation", args);
  ASSERT_FALSE(started.ok) << started.value.dump();
  std::string text;
  for (const auto& n : names) {
    if (fs::exists(reports_dir(vault) / n)) text = report_text(vault, n);
  }
  EXPECT_TRUE(has(text, "status: failed")) << text;
  EXPECT_EQ(model.server().request_count(), 0u);
}

TEST(BackgroundGeneration, CleanupMarksInterruptedAndScrubsKeys) {
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  auto r = dir.write("vault/Jan/OM/E1/Reports/a.md", "---\nid: x\nstatus: generating\n---\n\n");
  dir.write("vault/Jan/OM/E1/Reports/b.md", "---\nid: y\nstatus: ready_for_review\n---\n\nbody");
  dir.write("vault/Jan/OM/E1/Reports/.a.job.json",
            R"({"payload":{"provider":"groq","api_key":"gsk_left","model":"m"},"patient":"Jan"})");
  dir.write("vault/.top.job.json", R"({"payload":{"provider":"Ollama","api_key":"http://h:1"}})");
  dir.write("vault/1/2/3/4/5/6/.deep.job.json", R"({"payload":{"api_key":"  "}})");
  dir.write("vault/1/2/3/4/5/6/7/.deeper.job.json", R"({"payload":{"api_key":"k"}})");
  dir.write("vault/.broken.job.json", "{nope");
  dir.write("vault/.empty.job.json", R"({"payload":{"api_key":""}})");
  dir.write("vault/not.job.json", R"({"payload":{"api_key":"k"}})");

  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  auto cleaned = app.call("cleanup_orphan_generations", {{"vaultPath", vault.string()}});
  ASSERT_TRUE(cleaned.ok) << cleaned.value.dump();
  EXPECT_EQ(cleaned.value, (json{{"recovered", 1}, {"redactedKeys", 2}, {"failedRedactions", 1}}));
  std::string text = read_file(r);
  EXPECT_TRUE(has(text, "status: failed"));
  EXPECT_TRUE(has(text, "Interrupted \u2014 app was closed during generation")) << text;
  EXPECT_EQ(read_file(vault / "Jan/OM/E1/Reports/.a.job.json"),
            "{\n  \"patient\": \"Jan\",\n  \"payload\": {\n    \"api_key\": \"\",\n    \"model\": \"m\",\n    "
            "\"provider\": \"groq\"\n  }\n}");
  EXPECT_TRUE(has(read_file(vault / ".top.job.json"), "http://h:1"));
  EXPECT_TRUE(has(read_file(vault / "1/2/3/4/5/6/7/.deeper.job.json"), "\"k\""));
  EXPECT_TRUE(has(read_file(vault / "not.job.json"), "\"k\""));

  auto none = app.call("cleanup_orphan_generations", {{"vaultPath", (dir / "missing").string()}});
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.value["recovered"], 0);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(BackgroundGeneration, RefusedStartsWriteNothing) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  struct Case {
    const char* key;
    json value;
    const char* message;  // "" for a refusal of the argument decoding
  };
  for (const Case& c : std::vector<Case>{
           {"specialty", "", "Specialty name cannot be empty"},
           {"specialty", "a/b", "Specialty name contains invalid path characters"},
           {"patientName", "..", "Patient name contains invalid path characters"},
           {"displayFilename", "x/y", nullptr},
           {"reportType", "..", nullptr},
           {"sessionDocuments",
            json::array({{{"reportType", "l"}, {"displayFilename", "a\\b"}, {"title", "t"}, {"userPrompt", "u"}}}),
            nullptr},
           {"sessionDocuments", json::array({{{"reportType", "l"}, {"displayFilename", "d"}, {"title", "t"}}}), ""},
           {"maxTokens", 1.5, ""},
           {"maxTokens", 4294967296.0, ""},
           {"temperature", nullptr, ""},
       }) {
    json args = mv::test::start_args(vault, "x");
    args[c.key] = c.value;
    auto a = app.call("start_background_report_generation", args);
    ASSERT_FALSE(a.ok) << c.key << " " << c.value.dump();
    if (c.message && *c.message) {
      EXPECT_EQ(a.value["message"], c.message);
    } else if (c.message) {
      EXPECT_TRUE(a.value.is_string()) << a.value.dump();
    } else {
      EXPECT_EQ(a.value["type"], "ValidationError");
    }
    EXPECT_FALSE(fs::exists(vault / "Jan")) << c.key;
  }
  EXPECT_EQ(model.server().request_count(), 0u);
}

TEST(BackgroundGeneration, CancelWithoutATaskKeepsTheJobFile) {
  mv::test::FakeModel model;
  mv::test::JobsApp app(model.base());
  mv::test::TempDir dir;
  const fs::path vault = dir / "vault";
  auto started = app.call("start_background_report_generation", mv::test::start_args(vault, "FAIL"));
  ASSERT_TRUE(started.ok);
  const std::string name = started.value["filename"];
  auto& jobs = mv::jobs::generation_jobs(app.app);
  const std::string running = mv::jobs::running_job_key(vault, "Jan|OM|E1|" + name);
  ASSERT_TRUE(eventually([&] { return !jobs.is_running(running); }));
  auto cancelled = app.call("cancel_background_report_generation", ref_args(vault, name));
  ASSERT_TRUE(cancelled.ok) << cancelled.value.dump();
  EXPECT_TRUE(has(report_text(vault, name), "error: Cancelled by user"));
  EXPECT_TRUE(fs::exists(job_file(vault, name)));
  auto gone = app.call("cancel_background_report_generation", ref_args(vault, "nothing.md"));
  ASSERT_FALSE(gone.ok);
  EXPECT_EQ(gone.value["type"], "ReportNotFound");
}
