/*
 * Tells temporary files from others by name alone and deletes those whose writer is gone. Two
 * parsers carry the work: one yields the file being replaced, the other the process id in a hidden
 * name. The listing check and the removal both go through them, so they agree on what a leftover
 * is. Names built here for new files must keep to the form the hidden parser accepts.
 */
#include "modules/frontmatter/write_leftovers.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/record_id.h"
#include "modules/frontmatter/file_lock.h"

namespace mv::frontmatter {

namespace {

constexpr std::string_view kTmp = ".tmp";

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool all_hex(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The process id of a hidden form, or 0 when the name is not one.
pid_t hidden_form_pid(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTmp)) return 0;
  std::string_view body = name.substr(1, name.size() - 1 - kTmp.size());
  // The last dot is taken because the file's own name may hold dots: ".a.md.4711-0a1b.tmp" gives
  // the tail "4711-0a1b" and the process id 4711.
  std::size_t dot = body.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  std::string_view tail = body.substr(dot + 1);
  std::string_view digits;
  if (tail.starts_with("upload-")) {
    digits = tail.substr(7);
  } else if (std::size_t dash = tail.find('-'); dash != std::string_view::npos && all_hex(tail.substr(dash + 1))) {
    digits = tail.substr(0, dash);
  }
  // `digits` is still empty when neither form matched, and all_digits refuses an empty text.
  if (!all_digits(digits)) return 0;
  long pid = 0;
  auto res = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (res.ec != std::errc() || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// The file the atomic writer was replacing, or empty when the name is not its form.
std::string_view atomic_target(std::string_view name) {
  if (name.starts_with('.') || !name.ends_with(kTmp)) return {};
  std::string_view target = name.substr(0, name.size() - kTmp.size());
  if ((target.ends_with(".md") && target.size() > 3) || (target.ends_with(".json") && target.size() > 5)) return target;
  return {};
}

bool unlink_if_file(const std::filesystem::path& path) {
  struct stat st {};
  // lstat describes a link itself rather than its target, and unlink likewise removes just the
  // link.
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace

bool is_write_leftover_name(std::string_view name) {
  return !atomic_target(name).empty() || hidden_form_pid(name) != 0;
}

std::string hidden_temp_name(std::string_view name) {
  return "." + std::string(name) + "." + std::to_string(::getpid()) + "-" + core::random_hex(6) + std::string(kTmp);
}

bool remove_stale_write_leftover(const std::filesystem::path& vault, const std::filesystem::path& folder,
                                 std::string_view name) {
  if (std::string_view target = atomic_target(name); !target.empty()) {
    // The lock is that of the file being replaced: "plan.md.tmp" is removed under the lock of
    // "plan.md". It stays in scope through the unlink.
    auto lock = FileLock::take(vault, folder / std::string(target));
    if (!lock) return false;  // another copy is writing it now
    return unlink_if_file(folder / std::string(name));
  }
  if (pid_t pid = hidden_form_pid(name); pid != 0) {
    if (pid == ::getpid()) return false;  // this process may be writing it now
    // Signal 0 sends nothing and only asks whether the process exists. A refusal for lack of
    // permission also means it exists, so ESRCH alone counts as proof that it is gone.
    if (::kill(pid, 0) == 0 || errno != ESRCH) return false;
    return unlink_if_file(folder / std::string(name));
  }
  return false;
}

}  // namespace mv::frontmatter
