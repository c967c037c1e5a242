#include "shell/ipc_frame.h"

#include "core/json_node.h"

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
  nlohmann::json e = nlohmann::json::object();
  e["ok"] = ok;
  e[ok ? "value" : "error"] = value;
  return e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string event_script(std::string_view event, const nlohmann::json& payload) {
  const auto dump = [](const nlohmann::json& v) {
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  return "window.__mvShell && window.__mvShell.emit(" + dump(nlohmann::json(std::string(event))) + ", " +
         dump(payload) + ");";
}

}  // namespace mv::shell
