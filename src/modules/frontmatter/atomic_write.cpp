#include "modules/frontmatter/atomic_write.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "core/vault_path.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/frontmatter/write_leftovers.h"

namespace mv::frontmatter {

namespace {

std::string errno_text(int err) { return core::io_error_text(std::error_code(err, std::generic_category())); }

// Creates the temporary file afresh: whatever stands at its name (a leftover of a killed
// write, or a link planted there) is removed first, and the file is only ever created, never
// opened through a link, so the write cannot land anywhere but beside the target.
int create_temp(const std::filesystem::path& tmp, unsigned mode) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return -1;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes all bytes to a new temporary file and flushes it; returns 0 or the errno.
int write_temp(const std::filesystem::path& tmp, std::string_view content, unsigned mode) {
  int fd = create_temp(tmp, mode);
  if (fd < 0) return errno;
  int err = 0;
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace {

enum class Step { Ok, NoFileName, Busy, Write, Rename };

struct Outcome {
  Step step = Step::Ok;
  int err = 0;
  std::optional<core::MavrelError> busy;
};

Outcome store(const std::filesystem::path& vault, const std::filesystem::path& target, std::string_view content,
              unsigned mode) {
  const auto name = target.filename();
  if (name.empty() || name == "." || name == "..") return {Step::NoFileName, EINVAL};
  const auto folder = target.parent_path();
  auto lock = FileLock::take(vault, target);
  if (!lock) return {Step::Busy, EBUSY, std::move(lock.error())};
  // "<name>.tmp" is the lock holder's alone; without a lock that holds everywhere, a name of
  // this write's own, so that two writers never write or rename each other's file.
  const auto tmp = folder / (lock->alone() ? name.native() + ".tmp" : hidden_temp_name(name.native()));
  if (int err = write_temp(tmp, content, mode); err != 0) {
    ::unlink(tmp.c_str());
    return {Step::Write, err};
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return {Step::Rename, err};
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  sync_folder(folder);
  return {};
}

}  // namespace

core::Status write_atomic(const std::filesystem::path& vault, const std::filesystem::path& target,
                          std::string_view content) {
  const Outcome out = store(vault, target, content, 0666);
  switch (out.step) {
    case Step::Ok:
      return {};
    case Step::NoFileName:
      return core::fail(core::MavrelError::file_write("Invalid target path: " + core::path_display(target)));
    case Step::Busy:
      return core::fail(*out.busy);
    case Step::Write:
      return core::fail(core::MavrelError::file_write(errno_text(out.err)));
    case Step::Rename:
      break;
  }
  return core::fail(core::MavrelError::rename(errno_text(out.err)));
}

std::error_code write_atomic_code(const std::filesystem::path& vault, const std::filesystem::path& target,
                                  std::string_view content, unsigned mode) {
  const Outcome out = store(vault, target, content, mode);
  if (out.step == Step::Ok) return {};
  return std::error_code(out.err, std::generic_category());
}

}  // namespace mv::frontmatter
