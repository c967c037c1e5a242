#pragma once

#include <string>
#include <string_view>

// The page's permission grant for commands of the shell and its plugins. Application commands
// (names without ":") are not subject to it.
namespace mv::shell {

// Shell and plugin commands are addressed as "<plugin>:<command>".
bool is_shell_command(std::string_view name);

// True when the grant admits `command` for a call from the window `window_label` whose page
// is at `page_uri`: the command is granted, the window is "main" and the page is the program's
// own (served from its assets, not a remote page).
bool is_granted(std::string_view command, std::string_view window_label, std::string_view page_uri);

// "Command <name> not allowed by ACL".
std::string refusal_text(std::string_view command);

// The opener's scope: web (plain and secure), mail and telephone addresses only.
bool opener_may_open(std::string_view url);

// The opener's check of a file-system path handed to `open_path`: an existing folder, or a
// regular file without execute permission whose name does not end in ".desktop". Links are
// judged by what they point to. Anything else would let a click run a program.
bool opener_may_open_path(const std::string& path);

// "Not allowed to open: <path>".
std::string open_path_refusal(std::string_view path);

// The runner's own check of an address handed to its `open`.
bool runner_may_open(std::string_view url);

// True for an address of the page's own origin.
bool is_local_page(std::string_view uri);

}  // namespace mv::shell
