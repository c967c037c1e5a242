#pragma once

#include <string>

#include "config/deployment.h"

namespace mv::llm {

// Base addresses of the outside services. The program uses the deployment's addresses
// (config/deployment.h, the same ones the page's content-security policy names); a test puts
// the addresses of its fake servers into the ManagedState of its own application. The account
// API base is further replaced by MAVREL_SIDECAR_BASE when that is set.
struct ServiceAddresses {
  std::string anthropic{config::kAnthropicApiOrigin};
  std::string groq{config::kGroqApiOrigin};
  std::string cloud_account{config::kCloudAccountOrigin};
  std::string cloud_proxy{config::kCloudProxyOrigin};
};

}  // namespace mv::llm
