#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace mv::shell {

class Shell;

// The answer of a shell command; called once, on the main thread.
using ShellReply = std::function<void(bool ok, nlohmann::json value)>;
using ShellHandler = std::function<void(Shell& shell, const nlohmann::json& args, ShellReply reply)>;

// The shell's own commands and those of its plugins, by full name ("dialog:open"). Whether the
// page may call one is decided by the permission grant before the handler is looked up.
using ShellCommands = std::map<std::string, ShellHandler, std::less<>>;

// Reads a text argument; empty when absent or not a text.
std::string text_arg(const nlohmann::json& args, const char* key);

}  // namespace mv::shell
