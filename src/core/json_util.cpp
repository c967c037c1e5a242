#include "core/json_util.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/text.h"

namespace mv::core {

std::string format_double(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[400];
  const double mag = std::fabs(v);
  if (mag == 0 || (mag >= 1e-5 && mag < 1e16)) {
    // Plain notation, so that every whole number (a time stamp in milliseconds, say) keeps
    // its digits.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  }
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  // "1e+020" style padding is not written: the exponent's own digits only.
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    std::size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

std::string describe_double(double v) {
  if (!std::isfinite(v)) return format_double(v);
  // The shortest digits that read back as the same number come from the exponent form; they
  // are then laid out in plain notation, zeros filling the places beyond them (2^64 is told as
  // 18446744073709552000.0, not with its exact digits).
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  // The point stands after digit number exponent + 1.
  const int point = exponent + 1;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string describe_json_value(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + describe_double(v.get<double>()) + "`";
    case nlohmann::json::value_t::string:
      return "string " + nlohmann::json(v.get<std::string>()).dump();
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

std::string json_invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string json_invalid_value(const nlohmann::json& found, std::string_view expected) {
  return "invalid value: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::expected<std::string, std::string> json_to_string(const nlohmann::json& v) {
  if (!v.is_string()) return std::unexpected(json_invalid_type(v, "a string"));
  return v.get<std::string>();
}

std::expected<bool, std::string> json_to_bool(const nlohmann::json& v) {
  if (!v.is_boolean()) return std::unexpected(json_invalid_type(v, "a boolean"));
  return v.get<bool>();
}

namespace {

template <class T>
std::expected<T, std::string> json_to_integer(const nlohmann::json& v, std::string_view name) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return std::unexpected(json_invalid_value(v, name));
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0) return std::unexpected(json_invalid_value(v, name));
      if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return std::unexpected(json_invalid_value(v, name));
    } else {
      if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        return std::unexpected(json_invalid_value(v, name));
    }
    return static_cast<T>(i);
  }
  return std::unexpected(json_invalid_type(v, name));
}

}  // namespace

std::expected<std::uint32_t, std::string> json_to_u32(const nlohmann::json& v) {
  return json_to_integer<std::uint32_t>(v, "u32");
}
std::expected<std::uint64_t, std::string> json_to_u64(const nlohmann::json& v) {
  return json_to_integer<std::uint64_t>(v, "u64");
}
std::expected<std::int64_t, std::string> json_to_i64(const nlohmann::json& v) {
  return json_to_integer<std::int64_t>(v, "i64");
}

std::expected<double, std::string> json_to_f64(const nlohmann::json& v) {
  if (!v.is_number()) return std::unexpected(json_invalid_type(v, "f64"));
  return v.get<double>();
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether one of the eight bytes of `w` is a control character, '"' or '\\': a byte below 0x20,
// or one equal to either, found as a zero byte after an exclusive or.
bool word_needs_escape(std::uint64_t w) {
  const std::uint64_t below_space = (w - kEveryByte * 0x20) & ~w;
  const std::uint64_t q = w ^ (kEveryByte * '"');
  const std::uint64_t b = w ^ (kEveryByte * '\\');
  return ((below_space | ((q - kEveryByte) & ~q) | ((b - kEveryByte) & ~b)) & kHighBits) != 0;
}

bool byte_needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The escape of one byte that needs one, as nlohmann's dump writes it: short for the usual
// control characters, quote and backslash, else \u00xx in lower-case hex.
std::size_t escape_of(unsigned char c, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  char short_form = 0;
  switch (c) {
    case '"':
      short_form = '"';
      break;
    case '\\':
      short_form = '\\';
      break;
    case '\b':
      short_form = 'b';
      break;
    case '\t':
      short_form = 't';
      break;
    case '\n':
      short_form = 'n';
      break;
    case '\f':
      short_form = 'f';
      break;
    case '\r':
      short_form = 'r';
      break;
    default:
      break;
  }
  out[0] = '\\';
  if (short_form != 0) {
    out[1] = short_form;
    return 2;
  }
  out[1] = 'u';
  out[2] = '0';
  out[3] = '0';
  out[4] = kHex[c >> 4];
  out[5] = kHex[c & 0xF];
  return 6;
}

// Appends `s` as a JSON string, escaped as nlohmann's dump escapes it (UTF-8 kept as it is,
// control characters short or as \u00xx), straight into `out`. Text that is not valid UTF-8
// goes through nlohmann, which refuses it with its own error.
void escape_into(std::string& out, const std::string& s) {
  if (!is_valid_utf8(s)) {
    out += nlohmann::json(s).dump();
    return;
  }
  out += '"';
  append_json_escaped(out, s);
  out += '"';
}

}  // namespace

const char* find_json_escape(const char* p, const char* end) {
  // Eight bytes at a time over the runs that need nothing, which is nearly all of a long text.
  while (end - p >= 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    if (word_needs_escape(w)) break;
    p += 8;
  }
  while (p != end && !byte_needs_escape(static_cast<unsigned char>(*p))) ++p;
  return p;
}

std::size_t json_escape_growth(std::string_view s) {
  std::size_t growth = 0;
  const char* p = s.data();
  const char* end = p + s.size();
  char scratch[6];
  for (;;) {
    p = find_json_escape(p, end);
    if (p == end) return growth;
    growth += escape_of(static_cast<unsigned char>(*p), scratch) - 1;
    ++p;
  }
}

std::size_t write_json_escape(unsigned char c, char* out) { return escape_of(c, out); }

void append_json_escaped(std::string& out, std::string_view s) {
  // Room for the whole escaped text at once: a long text grown step by step would be copied into
  // a new buffer at every step. Runs that need no escape are copied whole.
  out.reserve(out.size() + s.size() + json_escape_growth(s));
  const char* p = s.data();
  const char* end = p + s.size();
  char escape[6];
  while (p != end) {
    const char* special = find_json_escape(p, end);
    out.append(p, special);
    if (special == end) break;
    out.append(escape, escape_of(static_cast<unsigned char>(*special), escape));
    p = special + 1;
  }
}

namespace {

template <class J>
void write_scalar(std::string& out, const J& v) {
  char buf[24];
  switch (v.type()) {
    case nlohmann::json::value_t::string:
      escape_into(out, v.template get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::boolean:
      out += v.template get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::null:
      out += "null";
      return;
    case nlohmann::json::value_t::number_integer: {
      auto r = std::to_chars(buf, buf + sizeof buf, v.template get<std::int64_t>());
      out.append(buf, r.ptr);
      return;
    }
    case nlohmann::json::value_t::number_unsigned: {
      auto r = std::to_chars(buf, buf + sizeof buf, v.template get<std::uint64_t>());
      out.append(buf, r.ptr);
      return;
    }
    default:
      out += v.dump();
  }
}

template <class J>
void write(std::string& out, const J& v, int indent, int depth) {
  auto newline = [&](int d) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(d) * static_cast<std::size_t>(indent), ' ');
  };
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        escape_into(out, it.key());
        out += indent < 0 ? ":" : ": ";
        write(out, it.value(), indent, depth + 1);
      }
      newline(depth);
      out += '}';
      return;
    }
    case nlohmann::json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        write(out, item, indent, depth + 1);
      }
      newline(depth);
      out += ']';
      return;
    }
    case nlohmann::json::value_t::number_float: {
      double d = v.template get<double>();
      out += std::isfinite(d) ? format_double(d) : "null";
      return;
    }
    default:
      write_scalar(out, v);
  }
}

}  // namespace

std::string dump_pretty(const nlohmann::json& v) {
  std::string out;
  write(out, v, 2, 0);
  return out;
}

std::string dump_pretty(const nlohmann::ordered_json& v) {
  std::string out;
  write(out, v, 2, 0);
  return out;
}

void append_json_string(std::string& out, const std::string& s) {
  if (!is_valid_utf8(s)) {
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  escape_into(out, s);
}

std::string dump_compact(const nlohmann::json& v) {
  std::string out;
  write(out, v, -1, 0);
  return out;
}

}  // namespace mv::core
