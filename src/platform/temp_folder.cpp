#include "platform/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "config/identity.h"
#include "core/error.h"

namespace mv::platform {
namespace {

std::string errno_text(int err) { return core::io_error_text(std::error_code(err, std::generic_category())); }

bool is_folder(const char* p) {
  struct stat sb{};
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
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected("cannot create " + folder.string() + ": " + errno_text(errno));
  }
  struct stat sb{};
  if (::lstat(folder.c_str(), &sb) != 0) return std::unexpected(folder.string() + ": " + errno_text(errno));
  if (!S_ISDIR(sb.st_mode)) return std::unexpected(folder.string() + " is not a folder");
  if (sb.st_uid != ::getuid()) return std::unexpected(folder.string() + " belongs to another user");
  if ((sb.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(folder.string() + ": " + errno_text(errno));
  }
  return folder;
}

std::expected<void, std::string> write_new_private_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(errno_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return std::unexpected(errno_text(e));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return std::unexpected(errno_text(errno));
  return {};
}

std::string random_uuid_v4() {
  unsigned char b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // the kernel's generator does not fail once initialised
    }
    got += static_cast<std::size_t>(n);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(hex[b[i] >> 4]);
    s.push_back(hex[b[i] & 0x0F]);
  }
  return s;
}

}  // namespace mv::platform
