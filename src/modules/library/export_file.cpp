/*
 * Writes a text straight to its destination, repeating the write call until all bytes are taken.
 */
#include "modules/library/export_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mv::library {

core::Status write_export_file(const std::string& path, std::string_view content) {
  // c_str() ends at the first NUL, so a longer path would silently name another file.
  if (path.find('\0') != std::string::npos) return core::fail(core::error_from_errno(EINVAL));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return core::fail(core::error_from_errno(errno));
  std::size_t off = 0;
  while (off < content.size()) {
    ssize_t n = ::write(fd, content.data() + off, content.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      return core::fail(core::error_from_errno(err));
    }
    off += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) return core::fail(core::error_from_errno(errno));
  return {};
}

}  // namespace mv::library
