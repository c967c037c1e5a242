#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The messages between the page's bridge and the shell. The page posts {"cmd": name,
// "args": {...}}; the shell answers each with one envelope, {"ok": true, "value": result} or
// {"ok": false, "error": error value}.
namespace mv::shell {

struct IpcCall {
  std::string cmd;
  nlohmann::json args;  // an object when the page sent one; anything else is passed as it is
};

// None for a message that is not such an object.
std::optional<IpcCall> parse_ipc_call(std::string_view message);

// The envelope as JSON text. Invalid UTF-8 in strings is replaced, never thrown on.
std::string ipc_envelope(bool ok, const nlohmann::json& value);
// The envelope of a success whose value is already written as JSON text, in pieces (each is
// released once copied).
std::string ipc_envelope_written(std::vector<std::string> pieces);

// A JSON text with every character past ASCII written as a \u escape (a pair of them past
// U+FFFF): the same value once parsed, which the web view's script engine then holds at one
// byte a character instead of two, in the program and in the page. Broken UTF-8 becomes U+FFFD.
std::string ascii_json(std::string text);

// The script that hands an event to the page's bridge (dropped when the bridge is not there).
std::string event_script(std::string_view event, const nlohmann::json& payload);

}  // namespace mv::shell
