#pragma once

#include <array>
#include <string_view>

#include "config/deployment.h"

// The page's content-security policy: six directives in this order. The shell adds the script
// hashes computed at build time to script-src of every HTML document it serves.
namespace mv::config {

struct CspDirective {
  std::string_view name;
  std::array<std::string_view, 7> sources;  // unused slots are empty
};

inline constexpr std::array<CspDirective, 6> kContentSecurityPolicy{{
    {"default-src", {"'self'"}},
    {"script-src", {"'self'"}},
    {"style-src", {"'self'", "'unsafe-inline'"}},
    {"connect-src",
     {"'self'", kAnthropicApiOrigin, kGroqApiOrigin, kLocalModelOrigin, kWebsiteOrigin, kCloudAccountOrigin,
      kCloudProxyOrigin}},
    {"img-src", {"'self'", "data:"}},
    {"font-src", {"'self'"}},
}};

}  // namespace mv::config
