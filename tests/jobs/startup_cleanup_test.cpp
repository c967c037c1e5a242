// The start-up clean-up of job files meets a job file nested far deeper than any real one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>

#include "core/vault_path.h"
#include "jobs_support.h"
#include "modules/jobs/orphan_recovery.h"

namespace fs = std::filesystem;

TEST(StartupCleanup, DeeplyNestedJobFileIsLeftAsItIsAndCountedAsNotRedacted) {
  auto data = mv::core::app_data_dir();
  ASSERT_TRUE(data);
  const fs::path reports = *data / "reports" / "Deep" / "OM" / "E1" / "Reports";
  fs::create_directories(reports);
  const std::string depth(60000, '[');
  const std::string undepth(60000, ']');
  const std::string text =
      R"({"payload":{"provider":"anthropic","api_key":"sk-ant-deep","x":)" + depth + undepth + "}}";
  const fs::path job = reports / ".deep.job.json";
  std::ofstream(job, std::ios::binary) << text;

  mv::test::JobsApp app("http://127.0.0.1:1");
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  mv::jobs::cleanup_orphan_generations_at_startup(app.app);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::string err = testing::internal::GetCapturedStderr();

  // Quick on any machine (a parse that went deep would take far longer), generous for a loaded one.
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_EQ(mv::test::read_file(job), text);
  EXPECT_NE(err.find("could NOT remove the stored API key from .deep.job.json"), std::string::npos) << err;
  fs::remove_all(*data / "reports");
}

namespace {

// A default vault with an interrupted report (its job file still holding a key) and a job file
// that cannot be read as JSON.
fs::path write_default_vault() {
  auto data = mv::core::app_data_dir();
  EXPECT_TRUE(data);
  const fs::path vault = *data / "reports";
  fs::remove_all(vault);
  const fs::path reports = vault / "Jan" / "OM" / "E1" / "Reports";
  fs::create_directories(reports);
  std::ofstream(reports / "a.md") << "---\nid: x\nstatus: generating\n---\n\n";
  std::ofstream(reports / ".a.job.json") << R"({"payload":{"provider":"groq","api_key":"gsk_left"}})";
  std::ofstream(vault / ".broken.job.json") << "{nope";
  return vault;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(StartupCleanup, ThePagesFirstCallOfTheDefaultVaultFindsTheStartUpWorkDone) {
  const fs::path vault = write_default_vault();
  const fs::path reports = vault / "Jan" / "OM" / "E1" / "Reports";
  mv::test::JobsApp app("http://127.0.0.1:1");
  mv::jobs::expect_startup_recovery(app.app);

  testing::internal::CaptureStderr();
  mv::jobs::cleanup_orphan_generations_at_startup(app.app);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(mv::test::read_file(reports / "a.md").find("status: failed"), std::string::npos);
  EXPECT_EQ(mv::test::read_file(reports / ".a.job.json").find("gsk_left"), std::string::npos);
  // The start-up lines, in their order.
  const auto failed_at = err.find("could NOT remove the stored API key from .broken.job.json");
  const auto removed_at = err.find("[background-report] removed a stored API key from 1 job sidecar(s) in the vault.");
  ASSERT_NE(failed_at, std::string::npos) << err;
  ASSERT_NE(removed_at, std::string::npos) << err;
  EXPECT_LT(failed_at, removed_at);

  // A key that turns up after the start is not looked for by the page's first call: it does not
  // walk the vault again, it tries again only what failed at the start.
  std::ofstream(reports / ".later.job.json") << R"({"payload":{"provider":"groq","api_key":"gsk_later"}})";
  testing::internal::CaptureStderr();
  auto first = app.call("cleanup_orphan_generations", {{"vaultPath", nullptr}});
  err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first.ok) << first.value.dump();
  EXPECT_EQ(first.value, (nlohmann::json{{"recovered", 0}, {"redactedKeys", 0}, {"failedRedactions", 1}}));
  EXPECT_EQ(occurrences(err, "could NOT remove the stored API key from .broken.job.json"), 1u) << err;
  EXPECT_NE(mv::test::read_file(reports / ".later.job.json").find("gsk_later"), std::string::npos);

  // Later calls walk the vault as ever.
  auto second = app.call("cleanup_orphan_generations", {{"vaultPath", nullptr}});
  ASSERT_TRUE(second.ok) << second.value.dump();
  EXPECT_EQ(second.value, (nlohmann::json{{"recovered", 0}, {"redactedKeys", 1}, {"failedRedactions", 1}}));
  EXPECT_EQ(mv::test::read_file(reports / ".later.job.json").find("gsk_later"), std::string::npos);
  fs::remove_all(vault);
}

TEST(StartupCleanup, APageCallBeforeTheStartUpTaskDoesItsWorkAndTheTaskThenDoesNothing) {
  const fs::path vault = write_default_vault();
  const fs::path reports = vault / "Jan" / "OM" / "E1" / "Reports";
  mv::test::JobsApp app("http://127.0.0.1:1");
  mv::jobs::expect_startup_recovery(app.app);

  testing::internal::CaptureStderr();
  auto first = app.call("cleanup_orphan_generations", {{"vaultPath", nullptr}});
  mv::jobs::cleanup_orphan_generations_at_startup(app.app);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first.ok) << first.value.dump();
  // As when the start-up recovery ran first and the page's call after it.
  EXPECT_EQ(first.value, (nlohmann::json{{"recovered", 0}, {"redactedKeys", 0}, {"failedRedactions", 1}}));
  EXPECT_NE(mv::test::read_file(reports / "a.md").find("status: failed"), std::string::npos);
  EXPECT_EQ(occurrences(err, "removed a stored API key from 1 job sidecar(s)"), 1u) << err;
  EXPECT_EQ(occurrences(err, "could NOT remove the stored API key from .broken.job.json"), 2u) << err;
  fs::remove_all(vault);
}

TEST(StartupCleanup, AStatusReadMarksEveryReportARunLeftGeneratingAndTellsThePage) {
  auto data = mv::core::app_data_dir();
  ASSERT_TRUE(data);
  const fs::path vault = *data / "reports";
  fs::remove_all(vault);
  const fs::path reports = vault / "Jan" / "OM" / "E1" / "Reports";
  fs::create_directories(reports);
  // Left by a run that is over: one beside its job file, one whose job file was never written.
  std::ofstream(reports / "a.md") << "---\nid: a\nstatus: generating\n---\n\n";
  std::ofstream(reports / ".a.job.json") << R"({"payload":{"provider":"groq","api_key":""}})";
  std::ofstream(reports / "b.md") << "---\nid: b\nstatus: generating\n---\n\n";
  std::ofstream(reports / "d.md") << "---\nid: d\nstatus: ready_for_review\n---\n\nText\n";
  const timespec past[2] = {{0, UTIME_NOW}, {std::time(nullptr) - 60, 0}};
  for (const char* name : {"a.md", "b.md"}) ASSERT_EQ(::utimensat(AT_FDCWD, (reports / name).c_str(), past, 0), 0);

  mv::test::JobsApp app("http://127.0.0.1:1");
  mv::jobs::expect_startup_recovery(app.app);
  // Written in this run: a generation being started now.
  std::ofstream(reports / "c.md") << "---\nid: c\nstatus: generating\n---\n\n";
  const timespec now_and_later[2] = {{0, UTIME_NOW}, {std::time(nullptr) + 5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (reports / "c.md").c_str(), now_and_later, 0), 0);

  // The page reads the statuses before the start-up task has begun: the read answers after the
  // recovery, with what it marked.
  testing::internal::CaptureStderr();
  auto read = app.call("get_in_progress_reports", {{"vaultPath", nullptr}});
  mv::jobs::cleanup_orphan_generations_at_startup(app.app);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(read.ok) << read.value.dump();
  std::map<std::string, std::pair<std::string, bool>> seen;
  for (const auto& r : read.value) seen[r["filename"]] = {r["status"], r["can_retry"]};
  EXPECT_EQ(seen["a.md"], std::make_pair(std::string("failed"), true));
  EXPECT_EQ(seen["b.md"], std::make_pair(std::string("failed"), false));
  EXPECT_EQ(seen["c.md"].first, "generating");
  EXPECT_EQ(seen["d.md"].first, "ready_for_review");
  for (const char* name : {"a.md", "b.md"}) {
    const std::string text = mv::test::read_file(reports / name);
    EXPECT_NE(text.find("status: failed"), std::string::npos) << name << text;
    EXPECT_NE(text.find("Interrupted \u2014 app was closed during generation"), std::string::npos) << name;
  }
  EXPECT_NE(mv::test::read_file(reports / "c.md").find("status: generating"), std::string::npos);

  // Each mark was announced, once.
  std::lock_guard lock(app.events->mu);
  std::vector<std::string> announced;
  for (const auto& p : app.events->payloads) announced.push_back(p["filename"]);
  std::sort(announced.begin(), announced.end());
  EXPECT_EQ(announced, (std::vector<std::string>{"a.md", "b.md"}));
  fs::remove_all(vault);
}
