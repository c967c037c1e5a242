#pragma once

#include <string>

namespace mv::llm {

// Built-in addresses of the cloud service (build settings of the program).
inline constexpr const char* kCloudAccountApiBase = "https://account.mavrel.cloud";
inline constexpr const char* kCloudModelProxyBase = "https://proxy.mavrel.cloud";

// Base addresses of the outside services. The program uses the built-in values; a test puts
// the addresses of its fake servers into the ManagedState of its own application. The
// account API base is further replaced by MAVREL_SIDECAR_BASE when that is set.
struct ServiceAddresses {
  std::string anthropic = "https://api.anthropic.com";
  std::string groq = "https://api.groq.com";
  std::string cloud_account = kCloudAccountApiBase;
  std::string cloud_proxy = kCloudModelProxyBase;
};

}  // namespace mv::llm
