#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "updater/version.h"

// The release manifest served by the update endpoint:
//   {"version": "0.4.0", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<Base64>"}}}
// or, for an answer made for one platform only, "url" and "signature" at the top level in
// place of "platforms".
namespace mv::updater {

inline constexpr std::string_view kInvalidRelease = "Could not fetch a valid release JSON from the remote";
inline constexpr std::string_view kUrlMissing = "the `url` field was not set on the updater response";
inline constexpr std::string_view kSignatureMissing = "the `signature` field was not set on the updater response";

struct Manifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // as given, valid RFC 3339
};

// Reads the manifest text; the version, "notes" and "pub_date" are checked first, the platform's
// entry is looked up in `platform_entry`. Fails with one of the texts above, the `pub_date` text
// ("invalid value for `pub_date`: " and the reason) or the missing-platform text.
std::expected<Manifest, std::string> parse_manifest(std::string_view body);

// The installer address and signature for `platform`, from the parsed body.
struct PlatformEntry {
  std::string url;
  std::string signature;
};
std::expected<PlatformEntry, std::string> platform_entry(std::string_view body, std::string_view platform);

// Why `text` is not an RFC 3339 date and time; none when it is one.
std::optional<std::string> rfc3339_error(std::string_view text);

}  // namespace mv::updater
