/*
 * Fills the command table with small handlers for the program's identity, page events, path
 * joining and the window's title. The handlers capture nothing: the shell and the arguments come
 * in with each call, and the result goes out through the reply callback before the handler
 * returns. Each path through a handler replies exactly once.
 */
#include <atomic>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/path_ops.h"
#include "shell/plugins.h"
#include "shell/shell.h"

namespace mv::shell {

namespace {

// Asks the library loaded at run time, not the headers built against; parts 2, 42 and 1 give
// "2.42.1".
std::string webkit_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace

void register_core_commands(ShellCommands& commands) {
  commands["app:name"] = [](Shell& s, const nlohmann::json&, const ShellReply& reply) {
    reply(true, s.config().product_name);
  };
  commands["app:version"] = [](Shell& s, const nlohmann::json&, const ShellReply& reply) {
    reply(true, s.config().version);
  };
  commands["app:identifier"] = [](Shell& s, const nlohmann::json&, const ShellReply& reply) {
    reply(true, s.config().identifier);
  };
  commands["app:shell_version"] = [](Shell&, const nlohmann::json&, const ShellReply& reply) {
    reply(true, webkit_version());
  };

  // Events reach the page's bridge whatever it listens to; registering only hands out ids.
  commands["event:listen"] = [](Shell&, const nlohmann::json& args, const ShellReply& reply) {
    // Arguments that are not an object make both sides end(), so the answer is null; {"handler":
    // 7} is answered with 7.
    auto it = args.is_object() ? args.find("handler") : args.end();
    reply(true, it != args.end() ? *it : nlohmann::json(nullptr));
  };
  commands["event:unlisten"] = [](Shell&, const nlohmann::json&, const ShellReply& reply) { reply(true, nullptr); };
  commands["event:emit"] = [](Shell& s, const nlohmann::json& args, const ShellReply& reply) {
    const std::string event = text_arg(args, "event");
    if (event.empty()) {
      reply(false, std::string("an event needs a name"));
      return;
    }
    // The key is checked first because [] on a const JSON object must not be given a missing key.
    auto payload = args.is_object() && args.contains("payload") ? args["payload"] : nlohmann::json(nullptr);
    s.emit(event, payload);
    reply(true, nullptr);
  };

  commands["path:join"] = [](Shell&, const nlohmann::json& args, const ShellReply& reply) {
    std::vector<std::string> parts;
    if (args.is_object())
      if (auto it = args.find("paths"); it != args.end() && it->is_array())
        for (const auto& p : *it) {
          // One part that is not a text refuses the whole call; returning here prevents a second
          // reply below. Missing or non-array "paths" joins an empty list instead.
          if (!p.is_string()) {
            reply(false, std::string("path parts must be texts"));
            return;
          }
          parts.push_back(p.get<std::string>());
        }
    reply(true, join_paths(parts));
  };

  commands["window:title"] = [](Shell& s, const nlohmann::json&, const ShellReply& reply) {
    // GTK gives null for a window without a title, and a std::string must not be built from null.
    const char* t = s.window() ? gtk_window_get_title(s.window()) : nullptr;
    reply(true, std::string(t ? t : ""));
  };
}

}  // namespace mv::shell
