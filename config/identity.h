#pragma once

#include <string_view>

// The program's identity, compiled in.
namespace mv::config {

inline constexpr std::string_view kProductName = "Mavrel Vuvod";
inline constexpr std::string_view kVersion = "0.3.11";
inline constexpr std::string_view kIdentifier = "com.torvexa.mavrel-vault";
inline constexpr std::string_view kPackageName = "mavrel-vault";

}  // namespace mv::config
