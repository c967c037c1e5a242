// A host killed in the middle of a generation, then a new start of the program.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/vault_path.h"
#include "jobs_support.h"
#include "modules/jobs/orphan_recovery.h"
#include "modules/jobs/stored_job.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Ollama's chat path, answering never (until the server goes).
struct HangingOllama {
  mv::test::FakeServer server;
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  HangingOllama() {
    server.server().Post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
      ++seen;
      while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.status = 500;
    });
    server.start();
  }
  ~HangingOllama() { stop = true; }
};

}  // namespace

TEST(BackgroundGeneration, KilledHostThenRestart) {
  HangingOllama ollama;
  auto data = mv::core::app_data_dir();
  ASSERT_TRUE(data);
  const fs::path vault = *data / "reports";
  fs::create_directories(vault / "Old" / "OM" / "E1" / "Reports");
  // A job file left by an earlier version, still holding a key.
  {
    std::ofstream(vault / "Old" / "OM" / "E1" / "Reports" / ".legacy.job.json")
        << R"({"payload":{"provider":"anthropic","api_key":"sk-ant-left-behind"}})";
  }

  std::string exe = std::string(MV_BINARY_DIR) + "/mavrel-vuvod-host";
  int in_pipe[2], out_pipe[2];
  ASSERT_EQ(::pipe2(in_pipe, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  std::string flag = "--stdio";
  char* argv[] = {exe.data(), flag.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);

  json args = mv::test::start_args(fs::path(), "consult");
  args.erase("vaultPath");  // the default vault
  args["provider"] = "ollama";
  args["apiKey"] = ollama.server.base();
  std::string line = json{{"id", 1}, {"cmd", "start_background_report_generation"}, {"args", args}}.dump() + "\n";
  ASSERT_EQ(::write(in_pipe[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));

  // Read until the answer of call 1 arrives.
  std::string out;
  json answer;
  for (int i = 0; i < 200 && answer.is_null(); ++i) {
    pollfd p{out_pipe[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = out.find('\n')) != std::string::npos) {
      json l = json::parse(out.substr(0, nl));
      out.erase(0, nl + 1);
      if (l.contains("id") && l["id"] == 1) answer = l;
    }
  }
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const std::string name = answer["ok"]["filename"];
  ASSERT_TRUE(mv::test::eventually([&] { return ollama.seen > 0; }));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(in_pipe[1]);
  ::close(out_pipe[0]);

  const fs::path report = vault / "Jan" / "OM" / "E1" / "Reports" / name;
  ASSERT_TRUE(mv::test::read_file(report).find("status: generating") != std::string::npos);

  // The next start of the program.
  mv::test::JobsApp restarted("http://127.0.0.1:1");
  mv::jobs::cleanup_orphan_generations_at_startup(restarted.app);
  std::string text = mv::test::read_file(report);
  EXPECT_NE(text.find("status: failed"), std::string::npos) << text;
  EXPECT_NE(text.find("Interrupted \u2014 app was closed during generation"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(mv::jobs::job_sidecar_path(report)));  // retryable
  std::string legacy = mv::test::read_file(vault / "Old" / "OM" / "E1" / "Reports" / ".legacy.job.json");
  EXPECT_EQ(legacy.find("sk-ant"), std::string::npos) << legacy;
  EXPECT_NE(legacy.find("\"api_key\": \"\""), std::string::npos);
  fs::remove_all(vault);
}
