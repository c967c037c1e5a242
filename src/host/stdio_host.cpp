#include "host/stdio_host.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "lib/app.h"
#include "lib/command_table.h"
#include "lib/runtime.h"
#include "modules/llm/service_addresses.h"

namespace mv::host {

namespace {

// One line to stdout at a time.
class LineWriter {
 public:
  explicit LineWriter(std::FILE* out) : out_(out) {}

  void write(const nlohmann::json& j) {
    std::string line;
    try {
      line = core::dump_compact(j);
    } catch (const std::exception&) {
      // Text that is not UTF-8 cannot be written as JSON as it is; replace what is broken.
      line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    line += '\n';
    std::lock_guard lock(mu_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
  }

 private:
  std::mutex mu_;
  std::FILE* out_;
};

// Counts the calls that still await their answer.
class InFlight {
 public:
  void add() {
    std::lock_guard lock(mu_);
    ++n_;
  }
  void done() {
    std::lock_guard lock(mu_);
    if (--n_ == 0) cv_.notify_all();
  }
  void wait_all() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return n_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t n_ = 0;
};

// The headless host serves tests and scripts: the base addresses of the outside services may
// be pointed at fake servers through the environment (the desktop program reads none of these).
void apply_service_overrides(lib::ManagedState& state) {
  auto& bases = state.get<llm::ServiceAddresses>();
  const std::pair<const char*, std::string*> overrides[] = {
      {"MAVREL_HOST_ANTHROPIC_BASE", &bases.anthropic},
      {"MAVREL_HOST_GROQ_BASE", &bases.groq},
      {"MAVREL_HOST_CLOUD_ACCOUNT_BASE", &bases.cloud_account},
      {"MAVREL_HOST_CLOUD_PROXY_BASE", &bases.cloud_proxy},
  };
  for (const auto& [name, base] : overrides) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') *base = v;
  }
}

nlohmann::json reply_line(const nlohmann::json& id, const lib::Answer& a) {
  nlohmann::json line = nlohmann::json::object();
  line["id"] = id;
  line[a.ok ? "ok" : "err"] = a.value;
  return line;
}

}  // namespace

int serve_stdio(std::istream& in, std::FILE* out) { return serve_stdio(in, out, lib::program_commands()); }

int serve_stdio(std::istream& in, std::FILE* out, const lib::CommandTable& table) {
  auto writer = std::make_shared<LineWriter>(out);
  auto in_flight = std::make_shared<InFlight>();
  auto runtime = std::make_shared<lib::Runtime>();
  lib::App app(runtime, [writer](const std::string& event, const nlohmann::json& payload) {
    nlohmann::json line = nlohmann::json::object();
    line["event"] = event;
    line["payload"] = payload;
    writer->write(line);
  });
  apply_service_overrides(app.state());

  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    auto req = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    nlohmann::json id = nullptr;
    if (req.is_object() && req.contains("id")) id = req["id"];
    if (req.is_discarded() || !req.is_object() || !req.contains("cmd") || !req["cmd"].is_string()) {
      writer->write(reply_line(id, lib::Answer{false, "invalid request: expected {\"id\":…,\"cmd\":\"…\",\"args\":{…}}"}));
      continue;
    }
    std::string cmd = req["cmd"].get<std::string>();
    lib::Payload payload;
    if (auto it = req.find("args"); it != req.end()) payload.json = std::move(*it);

    in_flight->add();
    bool found = table.handle(app, cmd, std::move(payload), [writer, in_flight, id](lib::Answer a) {
      writer->write(reply_line(id, a));
      in_flight->done();
    });
    if (!found) {
      writer->write(reply_line(id, lib::Answer{false, lib::command_not_found(cmd)}));
      in_flight->done();
    }
  }
  in_flight->wait_all();
  return 0;
}

}  // namespace mv::host
