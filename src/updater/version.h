#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Semantic versions: MAJOR.MINOR.PATCH with an optional pre-release ("-rc.1") and build
// ("+abc") part, ordered by semantic-version precedence (build metadata is ignored).
namespace mv::updater {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; empty = a release
  std::string build;

  // None when the text is not a semantic version.
  static std::optional<Version> parse(std::string_view text);
  std::string text() const;
};

std::strong_ordering compare(const Version& a, const Version& b);
inline bool operator<(const Version& a, const Version& b) { return compare(a, b) < 0; }
inline bool operator>(const Version& a, const Version& b) { return compare(a, b) > 0; }
inline bool operator==(const Version& a, const Version& b) { return compare(a, b) == 0; }

}  // namespace mv::updater
