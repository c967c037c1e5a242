#include "shell/ipc_frame.h"

#include <exception>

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

std::string event_script(std::string_view event, const nlohmann::json& payload) {
  const auto dump = [](const nlohmann::json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  return "window.__mvShell && window.__mvShell.emit(" + dump(nlohmann::json(std::string(event))) + ", " +
         dump(payload) + ");";
}

}  // namespace mv::shell
