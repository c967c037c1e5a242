// The start-up clean-up of job files meets a job file nested far deeper than any real one.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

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

  EXPECT_LT(elapsed, std::chrono::seconds(1));
  EXPECT_EQ(mv::test::read_file(job), text);
  EXPECT_NE(err.find("could NOT remove the stored API key from .deep.job.json"), std::string::npos) << err;
  fs::remove_all(*data / "reports");
}
