#pragma once

#include <array>
#include <string_view>

#include "config/deployment.h"

// Settings of the self-updater. The public key is the release process's: Base64 of the two-line
// minisign public key text. Only HTTPS endpoints are allowed. No secret lives here.
namespace mv::config {

inline constexpr std::array<std::string_view, 1> kUpdaterEndpoints{"https://mavrel.torvexa.com/download/latest.json"};

// Build with -DMV_UPDATER_PUBKEY=<text> to use the release key of another deployment.
#ifdef MV_UPDATER_PUBKEY
inline constexpr std::string_view kUpdaterPubkey = MV_UPDATER_PUBKEY;
#else
inline constexpr std::string_view kUpdaterPubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjJGRjlCNTE1MjM0RTFFNApSV1RrNFRSU1Vadi9ZZy9rSHMyOStKUXJp"
    "YTNGbm1ON3FtR0hxbjdVNUVacGp1N0U3cDlpejVhdgo=";
#endif

// The platform key looked up in the release manifest's "platforms" object.
inline constexpr std::string_view kUpdaterPlatform = "linux-x86_64";
inline constexpr std::string_view kUpdaterInstallMode = "passive";

// The system's package installer that a verified update is handed to, followed by the
// package's path. It runs without questions (apt-get's -y); pkexec asks for the rights.
inline constexpr std::array<std::string_view, 4> kUpdaterInstallCommand{"pkexec", "apt-get", "install", "-y"};

}  // namespace mv::config
