/*
 * Builds the refusal texts of argument decoding, where a reason text is nested inside
 * argument_error, and turns a body's finished Reply into the Answer its caller gets.
 */
#include "lib/command.h"

#include <exception>

namespace mv::lib::detail {

// The text names the key before the command, the reverse of the parameter order; both are string
// views, so swapped arguments would still compile.
std::string argument_error(std::string_view command, std::string_view key, const std::string& reason) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += reason;
  return out;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out += command;
  out += " missing required key ";
  out += key;
  return out;
}

std::string bytes_reason(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out += command;
  out += " expected a value for key ";
  out += key;
  out += " but the IPC call used a bytes payload";
  return out;
}

Answer answer_of(Reply reply) {
  if (reply) return Answer{true, std::move(*reply)};
  try {
    return Answer{false, core::error_to_json(reply.error())};
  } catch (const std::exception& e) {
    // The error's JSON form could not be built: send the text of that failure instead.
    return Answer{false, nlohmann::json(std::string(e.what()))};
  }
}

}  // namespace mv::lib::detail
