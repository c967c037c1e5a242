/*
 * Prepares a per-user folder with mode 0700 and writes new files with mode 0600. The folder is
 * created first and inspected afterwards, so a fresh one and one already there pass the same
 * checks of type, owner and mode. Both functions hand back system failures as text.
 */
#include "platform/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "config/identity.h"
#include "core/error.h"

namespace mv::platform {
namespace {

std::string folder_errno_text(int err) { return core::io_error_text(std::error_code(err, std::generic_category())); }

// Null and empty count as "no folder", so a getenv result can be passed in unchecked.
bool is_folder(const char* p) {
  struct stat sb {};
  return p && *p && ::stat(p, &sb) == 0 && S_ISDIR(sb.st_mode);
}

}  // namespace

std::expected<std::filesystem::path, std::string> private_temp_folder() {
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (is_folder(runtime)) {
    folder = std::filesystem::path(runtime) / std::string(config::kIdentifier);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path base = is_folder(tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
    std::string name(config::kIdentifier);
    name += '-';
    name += std::to_string(::getuid());
    folder = base / name;
  }
  // EEXIST is let through because the folder may be left from an earlier run; the checks below
  // decide whether it is accepted.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected("cannot create " + folder.string() + ": " + folder_errno_text(errno));
  }
  struct stat sb {};
  // lstat describes a symbolic link itself, so a link to a folder fails the S_ISDIR test.
  if (::lstat(folder.c_str(), &sb) != 0) return std::unexpected(folder.string() + ": " + folder_errno_text(errno));
  if (!S_ISDIR(sb.st_mode)) return std::unexpected(folder.string() + " is not a folder");
  if (sb.st_uid != ::getuid()) return std::unexpected(folder.string() + " belongs to another user");
  if ((sb.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(folder.string() + ": " + folder_errno_text(errno));
  }
  return folder;
}

std::expected<void, std::string> write_new_private_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(folder_errno_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the write's error is saved first.
      int e = errno;
      ::close(fd);
      return std::unexpected(folder_errno_text(e));
    }
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next round sends 6 from
    // offset 4.
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return std::unexpected(folder_errno_text(errno));
  return {};
}

}  // namespace mv::platform
