#include "core/json_util.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

// Appends `s` as a JSON string, escaped as nlohmann's dump escapes it (UTF-8 kept as it is,
// control characters short or as \u00xx), straight into `out`. Text that is not valid UTF-8
// goes through nlohmann, which refuses it with its own error.
void escape_into(std::string& out, const std::string& s) {
  if (!is_valid_utf8(s)) {
    out += nlohmann::json(s).dump();
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // Room for the text and a few escapes at once: a long text grown step by step would be copied
  // into a new buffer at every step.
  out.reserve(out.size() + s.size() + s.size() / 16 + 2);
  out += '"';
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  for (; p != end; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p);
    run = p + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(u, 6);
      }
    }
  }
  out.append(run, end);
  out += '"';
}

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
