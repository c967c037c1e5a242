#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/app.h"
#include "modules/llm/service_addresses.h"
#include "support/fake_server.h"

namespace mv::test {

// A fake model service answering one path with a fixed reply, and a managed state whose
// service addresses point at it.
struct FakeModelService {
  FakeServer server;
  lib::ManagedState state;

  FakeModelService(const std::string& method, const std::string& path, int status, std::string body,
                   std::string content_type = "application/json") {
    server.answer(method, path, status, std::move(body), std::move(content_type));
    server.start();
    auto& a = state.get<llm::ServiceAddresses>();
    a.anthropic = server.base();
    a.groq = server.base();
    a.cloud_account = server.base();
    a.cloud_proxy = server.base();
  }

  std::string base() const { return server.base(); }
  SeenRequest only_request() const {
    auto seen = server.requests();
    EXPECT_EQ(seen.size(), 1u);
    return seen.empty() ? SeenRequest{} : seen[0];
  }
  nlohmann::json body_json() const { return nlohmann::json::parse(only_request().body); }
};

}  // namespace mv::test
