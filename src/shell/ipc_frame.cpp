#include "shell/ipc_frame.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "core/json_node.h"
#include "core/json_util.h"

namespace mv::shell {

std::optional<IpcCall> parse_ipc_call(std::string_view message) {
  auto parsed = core::parse_json_frame(message);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  nlohmann::json& j = *parsed;
  auto cmd = j.find("cmd");
  if (cmd == j.end() || !cmd->is_string()) return std::nullopt;
  IpcCall call{cmd->get<std::string>(), nlohmann::json::object()};
  if (auto args = j.find("args"); args != j.end()) call.args = std::move(*args);
  return call;
}

std::string ipc_envelope(bool ok, const nlohmann::json& value) {
  // The value is written straight into the envelope (a report's text can be a megabyte), with
  // the members in the order of their names, as a JSON object of them is written.
  std::string out = ok ? "{\"ok\":true,\"value\":" : "{\"error\":";
  if (value.is_string()) {
    // Escaped into `out` itself, not into a text of its own that is copied in after.
    core::append_json_string(out, value.get_ref<const std::string&>());
  } else {
    try {
      out += core::dump_compact(value);
    } catch (const std::exception&) {
      // Text that is not UTF-8 somewhere inside: each broken sequence is replaced.
      out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  out += ok ? "}" : ",\"ok\":false}";
  return out;
}

std::string ipc_envelope_written(std::vector<std::string> pieces) {
  static constexpr std::string_view kHead = "{\"ok\":true,\"value\":";
  std::size_t size = kHead.size() + 1;
  for (const auto& p : pieces) size += p.size();
  std::string out;
  out.reserve(size);
  out += kHead;
  for (auto& p : pieces) {
    out += p;
    p = std::string();
  }
  out += '}';
  return out;
}

namespace {

// The code point of the UTF-8 sequence at `s[i]` and its length; none for a broken sequence.
std::optional<std::pair<char32_t, std::size_t>> utf8_at(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t n = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return std::nullopt;
  }
  if (i + n > s.size()) return std::nullopt;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = byte(i + k);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  return std::pair{cp, n};
}

void append_u_escape(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

std::string ascii_json(std::string text) {
  auto first = std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (first == text.end()) return text;
  const std::string_view s(text);
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  std::size_t i = static_cast<std::size_t>(first - text.begin());
  out.append(s.substr(0, i));
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      // A run of ASCII goes over at once (a long listing is mostly ASCII).
      std::size_t end = i + 1;
      while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
      out.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    auto cp = utf8_at(s, i);
    if (!cp) {
      append_u_escape(out, 0xFFFD);
      ++i;
      continue;
    }
    if (cp->first >= 0x10000) {
      const char32_t v = cp->first - 0x10000;
      append_u_escape(out, 0xD800 + (v >> 10));
      append_u_escape(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_u_escape(out, cp->first);
    }
    i += cp->second;
  }
  return out;
}

std::string event_script(std::string_view event, const nlohmann::json& payload) {
  const auto dump = [](const nlohmann::json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  return "window.__mvShell && window.__mvShell.emit(" + dump(nlohmann::json(std::string(event))) + ", " +
         dump(payload) + ");";
}

}  // namespace mv::shell
