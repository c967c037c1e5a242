#pragma once

#include <string_view>

// Addresses of the deployment: the outside services the page may reach and the product's web
// site. They are settings of the release, not of the code; change them here for another
// deployment. Origins are scheme "://" host (and port), without a path or trailing slash.
namespace mv::config {

inline constexpr std::string_view kAnthropicApiOrigin = "https://api.anthropic.com";
inline constexpr std::string_view kGroqApiOrigin = "https://api.groq.com";
inline constexpr std::string_view kLocalModelOrigin = "http://localhost:11434";
inline constexpr std::string_view kWebsiteOrigin = "https://mavrel.torvexa.com";
inline constexpr std::string_view kCloudAccountOrigin = "https://account.mavrel.torvexa.com";
inline constexpr std::string_view kCloudProxyOrigin = "https://proxy.mavrel.torvexa.com";

}  // namespace mv::config
