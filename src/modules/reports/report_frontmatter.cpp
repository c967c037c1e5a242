#include "modules/reports/report_frontmatter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/text.h"
#include "core/yaml_node.h"
#include "modules/frontmatter/split.h"

namespace mv::reports {

using core::YamlNode;

std::string_view status_text(ReportStatus s) {
  switch (s) {
    case ReportStatus::Generating:
      return "generating";
    case ReportStatus::Failed:
      return "failed";
    case ReportStatus::ReadyForReview:
      return "ready_for_review";
  }
  return "";
}

std::optional<ReportStatus> status_from_text(std::string_view t) {
  if (t == "generating") return ReportStatus::Generating;
  if (t == "failed") return ReportStatus::Failed;
  if (t == "ready_for_review") return ReportStatus::ReadyForReview;
  return std::nullopt;
}

namespace {

// A scalar that reads as YAML null: an empty plain value, "~", "null", "Null", "NULL", or the
// null tag.
bool is_null(const YamlNode& n) {
  if (!n.is_scalar()) return false;
  if (n.tag == core::kTagNull) return true;
  if (!n.tag.empty() || n.style != core::ScalarStyle::Plain) return false;
  return n.text.empty() || n.text == "~" || n.text == "null" || n.text == "Null" || n.text == "NULL";
}

// Reading outcome of one field: absent (null), a value, or a broken record.
template <class T>
struct Field {
  bool ok = true;
  std::optional<T> value;
};

Field<std::string> text_field(const YamlNode& n) {
  if (is_null(n)) return {};
  if (!n.is_scalar() || n.has_local_tag()) return {false, {}};
  return {true, n.text};
}

// A plain unsigned integer: decimal (an optional "+"), or 0x / 0o / 0b digits.
std::optional<std::uint64_t> plain_u64(const YamlNode& n) {
  if (!n.is_scalar() || n.style != core::ScalarStyle::Plain) return std::nullopt;
  if (!n.tag.empty() && n.tag != core::kTagInt) return std::nullopt;
  std::string_view t = n.text;
  int base = 10;
  if (t.starts_with("+")) t.remove_prefix(1);
  if (t.starts_with("0x")) base = 16, t.remove_prefix(2);
  else if (t.starts_with("0o")) base = 8, t.remove_prefix(2);
  else if (t.starts_with("0b")) base = 2, t.remove_prefix(2);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// A plain integer or decimal number, or the YAML spellings of infinity and NaN.
std::optional<float> plain_number(const YamlNode& n) {
  if (!n.is_scalar() || n.style != core::ScalarStyle::Plain) return std::nullopt;
  if (!n.tag.empty() && n.tag != core::kTagInt && n.tag != core::kTagFloat) return std::nullopt;
  std::string_view t = n.text;
  if (t.empty()) return std::nullopt;
  bool neg = false;
  std::string_view u = t;
  if (u[0] == '+' || u[0] == '-') {
    neg = u[0] == '-';
    u.remove_prefix(1);
  }
  if (u == ".inf" || u == ".Inf" || u == ".INF")
    return neg ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  if ((u == ".nan" || u == ".NaN" || u == ".NAN") && t.size() == u.size()) return std::numeric_limits<float>::quiet_NaN();
  for (auto [prefix, base] : {std::pair<std::string_view, int>{"0x", 16}, {"0o", 8}, {"0b", 2}}) {
    if (!u.starts_with(prefix)) continue;
    std::string_view digits = u.substr(2);
    std::uint64_t iv = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), iv, base);
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return neg ? -static_cast<float>(iv) : static_cast<float>(iv);
  }
  // Decimal: digits with an optional point and exponent.
  std::size_t i = 0, digits = 0;
  while (i < u.size() && u[i] >= '0' && u[i] <= '9') ++i, ++digits;
  if (i < u.size() && u[i] == '.') {
    ++i;
    while (i < u.size() && u[i] >= '0' && u[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < u.size() && (u[i] == 'e' || u[i] == 'E')) {
    ++i;
    if (i < u.size() && (u[i] == '+' || u[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < u.size() && u[i] >= '0' && u[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != u.size()) return std::nullopt;
  double d = 0;
  auto r = std::from_chars(u.data(), u.data() + u.size(), d);
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) d = std::numeric_limits<double>::infinity();
  return static_cast<float>(neg ? -d : d);
}

Field<float> number_field(const YamlNode& n) {
  if (is_null(n)) return {};
  auto v = plain_number(n);
  if (!v) return {false, {}};
  return {true, *v};
}

std::optional<bool> plain_bool(const YamlNode& n) {
  if (!n.is_scalar() || n.style != core::ScalarStyle::Plain) return std::nullopt;
  if (!n.tag.empty() && n.tag != core::kTagBool) return std::nullopt;
  if (n.text == "true" || n.text == "True" || n.text == "TRUE") return true;
  if (n.text == "false" || n.text == "False" || n.text == "FALSE") return false;
  return std::nullopt;
}

// Walks the keys of a record mapping: unknown keys are skipped, a known key given twice or a
// key that is not a scalar breaks the record. `take(index, value)` reads one known field.
template <std::size_t N, class Take>
bool read_mapping(const YamlNode& m, const std::string_view (&keys)[N], Take take) {
  if (!m.is_mapping()) return false;
  bool seen[N] = {};
  for (std::size_t i = 0; i < m.entry_count(); ++i) {
    const YamlNode& k = m.key(i);
    if (!k.is_scalar()) return false;
    for (std::size_t f = 0; f < N; ++f) {
      if (k.text != keys[f]) continue;
      if (seen[f]) return false;
      seen[f] = true;
      if (!take(f, m.value(i))) return false;
      break;
    }
  }
  return true;
}

template <class T>
bool assign(std::optional<T>& out, Field<T> f) {
  if (!f.ok) return false;
  out = std::move(f.value);
  return true;
}

}  // namespace

std::optional<HoursLimitation> hours_limitation_from_yaml(const YamlNode& node) {
  static constexpr std::string_view keys[] = {"applies", "hours_per_day", "hours_per_week", "reason"};
  HoursLimitation h;
  bool has_applies = false;
  bool ok = read_mapping(node, keys, [&](std::size_t f, const YamlNode& v) {
    switch (f) {
      case 0: {
        auto b = plain_bool(v);
        if (!b) return false;
        h.applies = *b;
        has_applies = true;
        return true;
      }
      case 1:
        return assign(h.hours_per_day, number_field(v));
      case 2:
        return assign(h.hours_per_week, number_field(v));
      default:
        return assign(h.reason, text_field(v));
    }
  });
  if (!ok || !has_applies) return std::nullopt;
  return h;
}

namespace {
std::optional<WorkResumptionDay> day_from_yaml(const YamlNode& node) {
  static constexpr std::string_view keys[] = {"day", "hours", "note"};
  WorkResumptionDay d;
  bool has_day = false, has_hours = false;
  bool ok = read_mapping(node, keys, [&](std::size_t f, const YamlNode& v) {
    switch (f) {
      case 0: {
        if (is_null(v) || !v.is_scalar()) return false;
        d.day = v.text;
        has_day = true;
        return true;
      }
      case 1: {
        auto n = plain_number(v);
        if (!n) return false;
        d.hours = *n;
        has_hours = true;
        return true;
      }
      default:
        return assign(d.note, text_field(v));
    }
  });
  if (!ok || !has_day || !has_hours) return std::nullopt;
  return d;
}
}  // namespace

std::optional<WorkResumption> work_resumption_from_yaml(const YamlNode& node) {
  static constexpr std::string_view keys[] = {"schedule", "full_day_hours", "reason"};
  WorkResumption w;
  bool ok = read_mapping(node, keys, [&](std::size_t f, const YamlNode& v) {
    switch (f) {
      case 0: {
        if (is_null(v)) return true;
        if (!v.is_sequence()) return false;
        for (const auto& item : v.children) {
          auto d = day_from_yaml(item);
          if (!d) return false;
          w.schedule.push_back(std::move(*d));
        }
        return true;
      }
      case 1:
        return assign(w.full_day_hours, number_field(v));
      default:
        return assign(w.reason, text_field(v));
    }
  });
  if (!ok) return std::nullopt;
  return w;
}

std::optional<OtherLimitation> other_limitation_from_yaml(const YamlNode& node) {
  static constexpr std::string_view keys[] = {"description", "reason"};
  OtherLimitation o;
  bool has_description = false;
  bool ok = read_mapping(node, keys, [&](std::size_t f, const YamlNode& v) {
    if (f == 0) {
      if (is_null(v) || !v.is_scalar()) return false;
      o.description = v.text;
      has_description = true;
      return true;
    }
    return assign(o.reason, text_field(v));
  });
  if (!ok || !has_description) return std::nullopt;
  return o;
}

namespace {
std::optional<ReportFrontmatter> frontmatter_from_node(const YamlNode& root) {
  static constexpr std::string_view keys[] = {"type",
                                              "author_specialty",
                                              "author_name",
                                              "attachment",
                                              "status",
                                              "error",
                                              "title",
                                              "appointment_datetime",
                                              "created_at",
                                              "hours_limitation",
                                              "work_resumption",
                                              "limitations",
                                              "work_capacity_parsed_at"};
  ReportFrontmatter fm;
  bool ok = read_mapping(root, keys, [&](std::size_t f, const YamlNode& v) {
    switch (f) {
      case 0:
        return assign(fm.type, text_field(v));
      case 1:
        return assign(fm.author_specialty, text_field(v));
      case 2:
        return assign(fm.author_name, text_field(v));
      case 3:
        return assign(fm.attachment, text_field(v));
      case 4: {
        if (is_null(v)) return true;
        if (!v.is_scalar() || v.has_local_tag()) return false;
        fm.status = status_from_text(v.text);
        return fm.status.has_value();
      }
      case 5:
        return assign(fm.error, text_field(v));
      case 6:
        return assign(fm.title, text_field(v));
      case 7:
        return assign(fm.appointment_datetime, text_field(v));
      case 8: {
        if (is_null(v)) return true;
        fm.created_at = plain_u64(v);
        return fm.created_at.has_value();
      }
      case 9: {
        if (is_null(v)) return true;
        fm.hours_limitation = hours_limitation_from_yaml(v);
        return fm.hours_limitation.has_value();
      }
      case 10: {
        if (is_null(v)) return true;
        fm.work_resumption = work_resumption_from_yaml(v);
        return fm.work_resumption.has_value();
      }
      case 11: {
        if (is_null(v)) return true;
        if (!v.is_sequence()) return false;
        std::vector<OtherLimitation> list;
        for (const auto& item : v.children) {
          auto o = other_limitation_from_yaml(item);
          if (!o) return false;
          list.push_back(std::move(*o));
        }
        fm.limitations = std::move(list);
        return true;
      }
      default:
        return assign(fm.work_capacity_parsed_at, text_field(v));
    }
  });
  if (!ok) return std::nullopt;
  return fm;
}
}  // namespace

ReportFrontmatter report_frontmatter_of_yaml(std::string_view yaml) {
  auto doc = core::parse_yaml_single(yaml);
  // An empty front matter is no mapping: nothing to read.
  if (!doc || !doc->has_value()) return {};
  auto fm = frontmatter_from_node(**doc);
  return fm ? std::move(*fm) : ReportFrontmatter{};
}

ReportFrontmatter report_frontmatter_of_text(std::string_view text) {
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return {};
  return report_frontmatter_of_yaml(split->frontmatter);
}

ReportFrontmatter parse_report_frontmatter(const std::filesystem::path& path) {
  auto text = core::read_text_file(path);
  if (!text) return {};
  return report_frontmatter_of_text(*text);
}

double short_float(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

std::string yaml_float_text(float v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  return core::format_double(static_cast<double>(v));
}

namespace {
nlohmann::ordered_json number_json(float v) {
  if (!std::isfinite(v)) return nullptr;
  return short_float(v);
}
}  // namespace

nlohmann::ordered_json to_json(const HoursLimitation& v) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["applies"] = v.applies;
  if (v.hours_per_day) j["hours_per_day"] = number_json(*v.hours_per_day);
  if (v.hours_per_week) j["hours_per_week"] = number_json(*v.hours_per_week);
  if (v.reason) j["reason"] = *v.reason;
  return j;
}

nlohmann::ordered_json to_json(const WorkResumption& v) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  if (!v.schedule.empty()) {
    auto arr = nlohmann::ordered_json::array();
    for (const auto& d : v.schedule) {
      nlohmann::ordered_json e = nlohmann::ordered_json::object();
      e["day"] = d.day;
      e["hours"] = number_json(d.hours);
      if (d.note) e["note"] = *d.note;
      arr.push_back(std::move(e));
    }
    j["schedule"] = std::move(arr);
  }
  if (v.full_day_hours) j["full_day_hours"] = number_json(*v.full_day_hours);
  if (v.reason) j["reason"] = *v.reason;
  return j;
}

nlohmann::ordered_json to_json(const OtherLimitation& v) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["description"] = v.description;
  if (v.reason) j["reason"] = *v.reason;
  return j;
}

}  // namespace mv::reports

namespace mv::reports {

namespace {

using Json = nlohmann::json;

// One record given as a JSON object (unknown members ignored) or as an array of its member
// values in declaration order. `read(index, value)` reads one member; `required` members come
// first.
template <class Read>
std::expected<void, std::string> read_json_record(const Json& v, std::string_view name,
                                                  std::initializer_list<std::string_view> keys, std::size_t required,
                                                  Read read) {
  std::vector<const Json*> values(keys.size(), nullptr);
  if (v.is_object()) {
    std::size_t i = 0;
    for (std::string_view k : keys) {
      auto it = v.find(k);
      if (it != v.end()) values[i] = &*it;
      ++i;
    }
  } else if (v.is_array()) {
    if (v.size() < required || v.size() > keys.size())
      return std::unexpected("invalid length " + std::to_string(v.size()) + ", expected struct " + std::string(name) +
                             " with " + std::to_string(keys.size()) + " elements");
    for (std::size_t i = 0; i < v.size(); ++i) values[i] = &v[i];
  } else {
    return std::unexpected(core::json_invalid_type(v, "struct " + std::string(name)));
  }
  std::size_t i = 0;
  for (std::string_view k : keys) {
    if (values[i] == nullptr) {
      if (i < required) return std::unexpected("missing field `" + std::string(k) + "`");
    } else if (auto st = read(i, *values[i]); !st) {
      return st;
    }
    ++i;
  }
  return {};
}

std::expected<void, std::string> json_text(const Json& v, std::string& out) {
  auto s = core::json_to_string(v);
  if (!s) return std::unexpected(s.error());
  out = std::move(*s);
  return {};
}
std::expected<void, std::string> json_opt_text(const Json& v, std::optional<std::string>& out) {
  if (v.is_null()) return {};
  std::string s;
  if (auto st = json_text(v, s); !st) return st;
  out = std::move(s);
  return {};
}
std::expected<void, std::string> json_number(const Json& v, float& out) {
  if (!v.is_number()) return std::unexpected(core::json_invalid_type(v, "f32"));
  out = static_cast<float>(v.get<double>());
  return {};
}
std::expected<void, std::string> json_opt_number(const Json& v, std::optional<float>& out) {
  if (v.is_null()) return {};
  float f = 0;
  if (auto st = json_number(v, f); !st) return st;
  out = f;
  return {};
}

}  // namespace

std::expected<HoursLimitation, std::string> hours_limitation_from_json(const nlohmann::json& v) {
  HoursLimitation h;
  auto st = read_json_record(v, "HoursLimitation", {"applies", "hours_per_day", "hours_per_week", "reason"}, 1,
                             [&](std::size_t f, const Json& x) -> std::expected<void, std::string> {
                               switch (f) {
                                 case 0: {
                                   auto b = core::json_to_bool(x);
                                   if (!b) return std::unexpected(b.error());
                                   h.applies = *b;
                                   return {};
                                 }
                                 case 1:
                                   return json_opt_number(x, h.hours_per_day);
                                 case 2:
                                   return json_opt_number(x, h.hours_per_week);
                                 default:
                                   return json_opt_text(x, h.reason);
                               }
                             });
  if (!st) return std::unexpected(st.error());
  return h;
}

namespace {
std::expected<WorkResumptionDay, std::string> day_from_json(const Json& v) {
  WorkResumptionDay d;
  auto st = read_json_record(v, "WorkResumptionDay", {"day", "hours", "note"}, 2,
                             [&](std::size_t f, const Json& x) -> std::expected<void, std::string> {
                               if (f == 0) return json_text(x, d.day);
                               if (f == 1) return json_number(x, d.hours);
                               return json_opt_text(x, d.note);
                             });
  if (!st) return std::unexpected(st.error());
  return d;
}
}  // namespace

std::expected<WorkResumption, std::string> work_resumption_from_json(const nlohmann::json& v) {
  WorkResumption w;
  auto st = read_json_record(v, "WorkResumption", {"schedule", "full_day_hours", "reason"}, 0,
                             [&](std::size_t f, const Json& x) -> std::expected<void, std::string> {
                               if (f == 0) {
                                 if (!x.is_array()) return std::unexpected(core::json_invalid_type(x, "a sequence"));
                                 for (const auto& item : x) {
                                   auto d = day_from_json(item);
                                   if (!d) return std::unexpected(d.error());
                                   w.schedule.push_back(std::move(*d));
                                 }
                                 return {};
                               }
                               if (f == 1) return json_opt_number(x, w.full_day_hours);
                               return json_opt_text(x, w.reason);
                             });
  if (!st) return std::unexpected(st.error());
  return w;
}

std::expected<OtherLimitation, std::string> other_limitation_from_json(const nlohmann::json& v) {
  OtherLimitation o;
  auto st = read_json_record(v, "OtherLimitation", {"description", "reason"}, 1,
                             [&](std::size_t f, const Json& x) -> std::expected<void, std::string> {
                               if (f == 0) return json_text(x, o.description);
                               return json_opt_text(x, o.reason);
                             });
  if (!st) return std::unexpected(st.error());
  return o;
}

}  // namespace mv::reports
