#include "modules/transcription/temp_recordings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <system_error>
#include <utility>

#include "core/record_id.h"
#include "modules/transcription/base64.h"
#include "modules/transcription/text.h"
#include "modules/transcription/work_folder.h"
#include "platform/temp_folder.h"

namespace mv::transcription {
namespace {

std::string errno_text(int err) { return core::io_error_text(std::error_code(err, std::generic_category())); }

bool valid_extension(const std::string& ext) {
  if (ext.empty() || ext.size() > 10) return false;
  for (unsigned char c : ext) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::expected<std::filesystem::path, std::string> canonical_path(const std::string& p) {
  char buf[PATH_MAX];
  if (::realpath(p.c_str(), buf) == nullptr) return std::unexpected(errno_text(errno));
  return std::filesystem::path(buf);
}

}  // namespace

RecordingsInstance::~RecordingsInstance() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordingsInstance::open_locked() {
  if (fd_ >= 0) return true;
  auto tmp = platform::private_temp_folder();
  if (!tmp) return false;
  auto lock = *tmp / ".instances.lock";
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  return fd_ >= 0;
}

void RecordingsInstance::register_running() {
  std::lock_guard g(mu_);
  if (!open_locked()) return;
  while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
  }
}

bool RecordingsInstance::sweep_allowed() {
  std::lock_guard g(mu_);
  if (!open_locked()) return false;
  bool alone = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
  }
  return alone;
}

core::Result<std::string> save_temp_audio(const std::string& audio_base64, const std::string& extension) {
  if (!valid_extension(extension)) {
    return core::fail(core::MavrelError::validation("Invalid audio file extension: " + utf8_lossy(extension)));
  }
  auto bytes = base64_decode_strict(audio_base64);
  if (!bytes) return core::fail(core::MavrelError::validation("Invalid base64 audio data: " + bytes.error()));
  auto tmp = platform::private_temp_folder();
  if (!tmp) return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " + tmp.error()));
  auto path = *tmp / (std::string(kRecordingPrefix) + core::random_uuid() + "." + extension);
  auto w = platform::write_new_private_file(path, *bytes);
  if (!w) return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " + w.error()));
  if (!is_valid_utf8(path.string())) return core::fail(core::MavrelError::validation("Invalid temp file path"));
  return path.string();
}

core::Result<TempAudioWriter> TempAudioWriter::create(const std::string& extension) {
  if (!valid_extension(extension)) {
    return core::fail(core::MavrelError::validation("Invalid audio file extension: " + utf8_lossy(extension)));
  }
  auto tmp = platform::private_temp_folder();
  if (!tmp) return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " + tmp.error()));
  auto path = *tmp / (std::string(kRecordingPrefix) + core::random_uuid() + "." + extension);
  if (!is_valid_utf8(path.string())) return core::fail(core::MavrelError::validation("Invalid temp file path"));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " +
                                                    std::error_code(errno, std::generic_category()).message()));
  }
  return TempAudioWriter(std::move(path), fd, false);
}

core::Result<TempAudioWriter> TempAudioWriter::append_to(const std::string& path) {
  auto checked = check_temp_recording_path(path);
  if (!checked) return core::fail(std::move(checked.error()));
  int fd = ::open(checked->c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " +
                                                    std::error_code(errno, std::generic_category()).message()));
  }
  return TempAudioWriter(std::filesystem::path(path), fd, true);
}

TempAudioWriter::TempAudioWriter(TempAudioWriter&& o) noexcept
    : path_(std::move(o.path_)), fd_(std::exchange(o.fd_, -1)), finished_(std::exchange(o.finished_, true)) {}

TempAudioWriter::~TempAudioWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!finished_) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

core::Status TempAudioWriter::append(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " +
                                                      std::error_code(errno, std::generic_category()).message()));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

core::Result<std::string> TempAudioWriter::finish() {
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " +
                                                    std::error_code(errno, std::generic_category()).message()));
  }
  finished_ = true;
  return path_.string();
}

core::Result<std::filesystem::path> check_temp_recording_path(const std::string& path) {
  std::string_view p(path);
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  std::string name = std::filesystem::path(std::string(p)).filename().string();
  if (name.empty() || name == ".." || name == "." || name == "/" || !is_valid_utf8(name)) {
    return core::fail(core::MavrelError::validation("Invalid path: no filename"));
  }
  if (!name.starts_with(kRecordingPrefix)) {
    return core::fail(core::MavrelError::validation("Refused: not a Mavrel recording filename"));
  }
  auto resolved = canonical_path(path);
  if (!resolved) return core::fail(core::MavrelError::validation("Cannot resolve path: " + resolved.error()));
  auto tmp = platform::private_temp_folder();
  if (!tmp) return core::fail(core::MavrelError::validation("Cannot resolve temp dir: " + tmp.error()));
  auto tmp_resolved = canonical_path(tmp->string());
  if (!tmp_resolved)
    return core::fail(core::MavrelError::validation("Cannot resolve temp dir: " + tmp_resolved.error()));
  auto it = resolved->begin();
  for (const auto& part : *tmp_resolved) {
    if (it == resolved->end() || *it != part) {
      return core::fail(core::MavrelError::validation("Refused: path is not inside the temp directory"));
    }
    ++it;
  }
  return *resolved;
}

core::Status delete_temp_audio(const std::string& path) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return {};
  auto resolved = check_temp_recording_path(path);
  if (!resolved) return core::fail(resolved.error());
  if (::unlink(resolved->c_str()) != 0) {
    return core::fail(core::MavrelError::delete_error("Failed to delete recording: " + errno_text(errno)));
  }
  return {};
}

core::Result<std::string> copy_audio_to(const std::string& source, const std::string& dest) {
  struct stat sb {};
  if (::stat(source.c_str(), &sb) != 0)
    return core::fail(core::MavrelError::file_read("Recording not found at " + source));
  std::error_code ec;
  std::filesystem::copy_file(source, dest, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return core::fail(core::MavrelError::file_write("Failed to copy recording: " + core::io_error_text(ec)));
  return dest;
}

void sweep_orphan_recordings(RecordingsInstance& self) {
  if (!self.sweep_allowed()) return;
  auto tmp = platform::private_temp_folder();
  if (!tmp) return;
  DIR* dir = ::opendir(tmp->c_str());
  if (!dir) return;
  std::size_t removed = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (!is_valid_utf8(name)) continue;
    auto full = *tmp / name;
    if (name.starts_with(kRecordingPrefix)) {
      // unlink refuses folders, so a folder with such a name stays.
      if (::unlink(full.c_str()) == 0) ++removed;
    } else if (name.starts_with(kWorkFolderPrefix)) {
      std::error_code ec;
      std::filesystem::remove_all(full, ec);
    }
  }
  ::closedir(dir);
  if (removed > 0) {
    std::cerr << "[mavrel-vault] startup sweep: removed " << removed << " orphan recording(s) from " << tmp->string()
              << "\n";
  }
}

}  // namespace mv::transcription
