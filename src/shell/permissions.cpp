/*
 * Decides what the page may ask of the shell, keeping no state that changes and showing nothing to
 * the user. Commands must match a granted name exactly, the opener's addresses a whole glob
 * pattern, the runner's a regular expression, while paths are judged by what the disk reports.
 * These functions return only a verdict or a refusal text; acting on it is left to the caller.
 */
#include "shell/permissions.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>

#include "config/grants.h"
#include "config/window.h"

namespace mv::shell {

namespace {

// A scope pattern where "*" stands for any text (also empty) and everything else is literal.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes after it. With
      // "a*c" and "abcc" the star grows to "b", the first "c" matches, the pattern runs out, so
      // the star grows to "bc" and the last "c" matches.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool is_shell_command(std::string_view name) { return name.find(':') != std::string_view::npos; }

bool is_local_page(std::string_view uri) {
  // The slash ends the origin, so a longer address that merely begins with the same text doesn't
  // count as the page's own.
  const std::string origin = std::string(config::kPageOrigin) + "/";
  return uri.starts_with(origin);
}

bool is_granted(std::string_view command, std::string_view window_label, std::string_view page_uri) {
  if (window_label != config::kGrantWindow || !is_local_page(page_uri)) return false;
  return std::find(config::kGrantedCommands.begin(), config::kGrantedCommands.end(), command) !=
         config::kGrantedCommands.end();
}

std::string refusal_text(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

bool opener_may_open(std::string_view url) {
  return std::any_of(config::kOpenerUrlPatterns.begin(), config::kOpenerUrlPatterns.end(),
                     [&](std::string_view p) { return glob_match(p, url); });
}

bool opener_may_open_path(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  if (!S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return !lower.ends_with(".desktop");
}

std::string open_path_refusal(std::string_view path) { return "Not allowed to open: " + std::string(path); }

bool runner_may_open(std::string_view url) {
  static const std::regex re{std::string(config::kRunnerOpenPattern)};
  return std::regex_search(url.begin(), url.end(), re);
}

}  // namespace mv::shell
