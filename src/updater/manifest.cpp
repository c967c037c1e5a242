/*
 * Turns the text of a release document into checked values, in two separate passes over the same
 * body. The first pass takes the version, notes and date; the second picks the address and
 * signature for one platform, so a caller can compare versions before it needs a platform entry.
 * Both passes share the helpers that parse the object and read text members, and they keep no
 * state between them.
 */
#include "updater/manifest.h"

#include "core/json_node.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace mv::updater {

namespace {

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

// Text that does not parse and JSON that is not an object (an array, say) both give none, which
// the two callers report as an invalid release.
std::optional<nlohmann::json> parse_object(std::string_view body) {
  auto j = core::parse_json_text(core::without_bom(body));
  if (!j || !j->is_object()) return std::nullopt;
  return std::move(*j);
}

// A missing member and one of another type look the same here. The caller decides what that means:
// a numeric "notes" is taken as absent, a numeric "version" fails the whole manifest.
std::optional<std::string> text_field(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// One cursor, `i`, moves left to right through the text and is shared by the lambdas. The shape is
// checked to the end first, the calendar ranges after it.
std::optional<std::string> rfc3339_error(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&](std::size_t n, int& out) -> bool {
    out = 0;
    for (std::size_t k = 0; k < n; ++k, ++i) {
      if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  auto expect = [&](std::string_view chars) -> bool {
    if (i >= s.size() || chars.find(s[i]) == std::string_view::npos) return false;
    ++i;
    return true;
  };
  // Works because the readers leave `i` at the character that failed: "2026-1" ends inside the
  // month and is premature, while "2026-1x" stops at the x and is an invalid format.
  auto short_or_bad = [&]() -> std::string { return i >= s.size() ? "premature end of input" : "invalid format"; };

  int year, month, day, hour, minute, second;
  if (!digits(4, year) || !expect("-") || !digits(2, month) || !expect("-") || !digits(2, day)) return short_or_bad();
  if (!expect("Tt ") || !digits(2, hour) || !expect(":") || !digits(2, minute) || !expect(":") || !digits(2, second))
    return short_or_bad();
  if (i < s.size() && s[i] == '.') {
    ++i;
    // The fraction may have any number of digits but needs at least one; its value is not kept.
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start) return short_or_bad();
  }
  if (i >= s.size()) return std::string("premature end of input");
  if (s[i] == 'Z' || s[i] == 'z') {
    ++i;
  } else {
    int oh, om;
    if (!expect("+-") || !digits(2, oh) || !expect(":") || !digits(2, om)) return short_or_bad();
    if (oh > 23 || om > 59) return std::string("input is out of range");
  }
  if (i != s.size()) return std::string("trailing input");
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table lookup, which uses the month as an index.
  if (month < 1 || month > 12) return std::string("input is out of range");
  const int days = kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  // Second 60 is let through for leap seconds, at any hour and minute.
  if (day < 1 || day > days || hour > 23 || minute > 59 || second > 60) return std::string("input is out of range");
  return std::nullopt;
}

std::expected<Manifest, std::string> parse_manifest(std::string_view body) {
  auto j = parse_object(body);
  if (!j) return fail(kInvalidRelease);
  auto version_text = text_field(*j, "version");
  if (!version_text) return fail(kInvalidRelease);
  auto version = Version::parse(*version_text);
  if (!version) return fail(kInvalidRelease);
  Manifest m{.version = *version};
  m.notes = text_field(*j, "notes");
  // A null date counts as absent. The `contains` test comes first because `[]` on a non-const
  // object would insert a missing key.
  if (j->contains("pub_date") && !(*j)["pub_date"].is_null()) {
    auto date = text_field(*j, "pub_date");
    if (!date) return fail("invalid value for `pub_date`: not a text");
    if (auto why = rfc3339_error(*date)) return fail("invalid value for `pub_date`: " + *why);
    m.pub_date = *date;
  }
  return m;
}

std::expected<PlatformEntry, std::string> platform_entry(std::string_view body, std::string_view platform) {
  auto j = parse_object(body);
  if (!j) return fail(kInvalidRelease);
  // Starts at the top level for the single-platform form. Once "platforms" exists, a "url" beside
  // it is ignored, and an unlisted platform is an error rather than a fallback.
  const nlohmann::json* entry = &*j;
  if (auto it = j->find("platforms"); it != j->end()) {
    if (!it->is_object()) return fail(kInvalidRelease);
    auto p = it->find(std::string(platform));
    if (p == it->end())
      return fail("the platform `" + std::string(platform) + "` was not found on the response `platforms` object");
    if (!p->is_object()) return fail(kInvalidRelease);
    entry = &*p;
  }
  auto url = text_field(*entry, "url");
  if (!url) return fail(kUrlMissing);
  auto signature = text_field(*entry, "signature");
  if (!signature) return fail(kSignatureMissing);
  return PlatformEntry{*url, *signature};
}

}  // namespace mv::updater
