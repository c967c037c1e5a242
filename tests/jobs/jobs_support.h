#pragma once

// A fake model provider on 127.0.0.1 and the calls of the background-report commands.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "lib/app.h"
#include "lib/command_table.h"
#include "lib/runtime.h"
#include "modules/llm/service_addresses.h"
#include "support/command_answer.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

namespace mv::test {

// Groq's chat path. The user prompt steers the answer: "HOLD" waits until `release()`, "FAIL"
// answers 500, "SLOW" waits a second; any other prompt gets a reasoning block and the prompt
// echoed with the two pseudonyms.
class FakeModel {
 public:
  // `connections`: how many requests it can hold at once (0: the server's default).
  explicit FakeModel(std::size_t connections = 0) {
    if (connections != 0)
      server_.server().new_task_queue = [connections] { return new httplib::ThreadPool(connections); };
    server_.server().Post("/openai/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
      server_.record(req);
      auto body = nlohmann::json::parse(req.body);
      std::string prompt = body["messages"].back()["content"].get<std::string>();
      if (prompt.find("HOLD") != std::string::npos) {
        std::unique_lock lock(mu_);
        ++held_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_; });
      }
      if (prompt.find("SLOW") != std::string::npos) std::this_thread::sleep_for(std::chrono::seconds(1));
      if (prompt.find("FAIL") != std::string::npos) {
        res.status = 500;
        res.set_content(R"({"error":{"message":"model down"}})", "application/json");
        return;
      }
      nlohmann::json reply = {
          {"choices", {{{"message", {{"content", "<think>plan</think>Report on [P001] at [C001]: " + prompt}}}}}}};
      res.set_content(reply.dump(), "application/json");
    });
    server_.start();
  }
  ~FakeModel() { release(); }
  void release() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  // Waits until n requests are held.
  bool wait_held(int n, std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return held_ >= n; });
  }
  std::string base() const { return server_.base(); }
  FakeServer& server() { return server_; }

 private:
  FakeServer server_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
  int held_ = 0;
};

struct EventSeen {
  std::mutex mu;
  std::vector<nlohmann::json> payloads;
  std::size_t count() {
    std::lock_guard lock(mu);
    return payloads.size();
  }
};

// An application of its own whose Groq base is the fake model.
struct JobsApp {
  std::shared_ptr<EventSeen> events = std::make_shared<EventSeen>();
  lib::App app;
  explicit JobsApp(const std::string& groq_base)
      : app(std::make_shared<lib::Runtime>(), [ev = events](const std::string& name, const nlohmann::json& payload) {
          if (name != "report-generation-updated") return;
          std::lock_guard lock(ev->mu);
          ev->payloads.push_back(payload);
        }) {
    app.state().get<llm::ServiceAddresses>().groq = groq_base;
  }
  lib::Answer call(const std::string& name, nlohmann::json args) const {
    return test::answer(app, name, std::move(args));
  }
};

// Waits for `cond` (checked every 10 ms); the limit is generous so that it holds on a loaded machine.
template <class F>
bool eventually(F cond, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return cond();
}

inline nlohmann::json start_args(const std::filesystem::path& vault, const std::string& prompt) {
  return {{"title", "Consult"},
          {"reportType", "consultation"},
          {"patientName", "Jan"},
          {"episodeName", "E1"},
          {"specialty", "OM"},
          {"vaultPath", vault.string()},
          {"provider", "groq"},
          {"model", "m1"},
          {"apiKey", "gsk_secretkey123"},
          {"maxTokens", 1000},
          {"temperature", 0.2},
          {"systemPrompt", "sys"},
          {"userPrompt", prompt},
          {"originalPatientName", "Jan Jansen"},
          {"originalCompanyName", "Acme"}};
}

}  // namespace mv::test
