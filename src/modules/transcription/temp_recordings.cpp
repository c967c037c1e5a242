/*
 * Keeps audio recordings in the private temporary folder and decides which leftovers may be listed
 * or deleted. A live recording is created under the live prefix, extended through append_to and
 * renamed to the recording prefix by finish_live_recording. Two kinds of flock carry the state
 * between processes: a shared lock on one instance file means a process is running, and an
 * exclusive lock on a live file means it is still being made. Listing and sweeping consult these
 * locks. A path from a caller goes through check_temp_recording_path before it is appended to,
 * renamed or unlinked.
 */
#include "modules/transcription/temp_recordings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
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

// The extension is put into a file name as it is, so separators and dots must stay out: "webm"
// passes, while "", ".webm" and an 11-character text are refused.
bool valid_extension(const std::string& ext) {
  if (ext.empty() || ext.size() > 10) return false;
  for (unsigned char c : ext) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// realpath follows symbolic links and needs the path to exist, so a missing file comes back as an
// error text and not as a path.
std::expected<std::filesystem::path, std::string> canonical_path(const std::string& p) {
  char buf[PATH_MAX];
  if (::realpath(p.c_str(), buf) == nullptr) return std::unexpected(errno_text(errno));
  return std::filesystem::path(buf);
}

}  // namespace

RecordingsInstance::~RecordingsInstance() {
  // Closing a descriptor also drops the flock taken through it, so no unlock call is needed here
  // or in release_live.
  if (fd_ >= 0) ::close(fd_);
  for (const auto& [path, fd] : live_) ::close(fd);
}

// The caller must hold mu_. The descriptor is opened once and then kept, because the lock lives on
// it; after a failure fd_ stays negative and the next call tries again.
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
  // This call may block, and a signal can interrupt it; only that case is retried, any other error
  // ends the loop.
  while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
  }
}

void RecordingsInstance::hold_live(const std::filesystem::path& path) {
  // The lock gets its own descriptor, apart from any TempAudioWriter's, so it outlasts the writers
  // that open and close the file for each piece.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // flock also conflicts between two descriptors of one process, so holding a path that is already
  // held ends here and leaves the first lock in place.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  std::lock_guard g(mu_);
  auto [it, fresh] = live_.emplace(path.string(), fd);
  // emplace does not replace an entry, so the new descriptor would leak if it were not closed.
  if (!fresh) ::close(fd);
}

void RecordingsInstance::release_live(const std::filesystem::path& path) {
  std::lock_guard g(mu_);
  // Entries are found by the exact path text, so the path must be spelled as it was for hold_live;
  // an unknown one is ignored.
  auto it = live_.find(path.string());
  if (it == live_.end()) return;
  ::close(it->second);
  live_.erase(it);
}

bool RecordingsInstance::sweep_allowed() {
  std::lock_guard g(mu_);
  if (!open_locked()) return false;
  // Going from shared to exclusive works only while no other process holds the shared lock.
  // LOCK_NB gives the answer at once instead of waiting for the other process to end.
  bool alone = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  // A failed conversion can lose the shared lock held before, and a successful one would keep
  // other instances out, so the shared lock is taken again in both cases.
  while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
  }
  return alone;
}

core::Result<std::string> save_temp_audio(const std::string& audio_base64, const std::string& extension) {
  if (!valid_extension(extension)) {
    return core::fail(core::MavrelError::validation("Invalid audio file extension: " + utf8_lossy(extension)));
  }
  // Decoding comes before any file is made, so bad input leaves nothing behind.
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
  // The start time goes into the name because first_piece_ms later reads it back to work out the
  // length of an interrupted recording.
  const auto first_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto path = *tmp / (std::string(kLiveRecordingPrefix) + core::random_uuid() + "_" + std::to_string(first_ms) + "." +
                      extension);
  if (!is_valid_utf8(path.string())) return core::fail(core::MavrelError::validation("Invalid temp file path"));
  // O_EXCL refuses a name that already exists, so the file is certainly new and the destructor may
  // remove it if it is never finished.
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
  // Without O_CREAT the recording must already exist, and O_APPEND puts each write at the end of
  // the file.
  int fd = ::open(checked->c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " +
                                                    std::error_code(errno, std::generic_category()).message()));
  }
  // Passing true marks the file as finished from the start, so the destructor closes it but does
  // not delete the earlier pieces.
  return TempAudioWriter(std::filesystem::path(path), fd, true);
}

// The moved-from writer is left with fd -1 and finished set, so its destructor neither closes the
// descriptor nor removes the file that now belongs to the new writer.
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
    // write may take fewer bytes than offered: of 10 bytes with 6 taken, the next round offers the
    // last 4. Bytes written before an error stay in the file.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

core::Result<std::string> TempAudioWriter::finish() {
  // The descriptor is given up before close, so the destructor cannot close it a second time even
  // when close reports an error. In that case a file made by create is still unfinished and gets
  // removed.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " +
                                                    std::error_code(errno, std::generic_category()).message()));
  }
  finished_ = true;
  return path_.string();
}

core::Result<std::filesystem::path> check_temp_recording_path(const std::string& path) {
  // filename() is empty for a path that ends in a slash, so trailing slashes are cut off before
  // the name is taken.
  std::string_view p(path);
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  std::string name = std::filesystem::path(std::string(p)).filename().string();
  if (name.empty() || name == ".." || name == "." || name == "/" || !is_valid_utf8(name)) {
    return core::fail(core::MavrelError::validation("Invalid path: no filename"));
  }
  if (!name.starts_with(kRecordingPrefix) && !name.starts_with(kLiveRecordingPrefix)) {
    return core::fail(core::MavrelError::validation("Refused: not a Mavrel recording filename"));
  }
  auto resolved = canonical_path(path);
  if (!resolved) return core::fail(core::MavrelError::validation("Cannot resolve path: " + resolved.error()));
  auto tmp = platform::private_temp_folder();
  if (!tmp) return core::fail(core::MavrelError::validation("Cannot resolve temp dir: " + tmp.error()));
  // The folder is resolved too: if it were reached through a symbolic link, its unresolved form
  // would not match the start of the resolved recording path.
  auto tmp_resolved = canonical_path(tmp->string());
  if (!tmp_resolved)
    return core::fail(core::MavrelError::validation("Cannot resolve temp dir: " + tmp_resolved.error()));
  // Comparing whole components, not characters, keeps similar names apart: with the folder
  // /tmp/app, the path /tmp/app2/x fails at "app2", although its text begins with "/tmp/app".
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
  // This comes before the path check, so a path that stat cannot reach counts as already deleted,
  // whatever its name.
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

core::Result<std::string> finish_live_recording(RecordingsInstance& self, const std::string& path) {
  auto checked = check_temp_recording_path(path);
  if (!checked) return core::fail(std::move(checked.error()));
  const std::string name = checked->filename().string();
  if (!name.starts_with(kLiveRecordingPrefix)) return path;
  // Only the prefix changes; the id, the start time and the extension are carried over.
  const auto done = checked->parent_path() / (std::string(kRecordingPrefix) + name.substr(kLiveRecordingPrefix.size()));
  // The rename happens while the lock is still held. Released first, the file would for a moment
  // look like an interrupted recording to an instance started later.
  if (::rename(checked->c_str(), done.c_str()) != 0) {
    return core::fail(core::MavrelError::file_write("Failed to write temp audio file: " + errno_text(errno)));
  }
  // hold_live may have been given either spelling of the path, so both are released; the one that
  // is not in the map does nothing.
  self.release_live(std::filesystem::path(path));
  self.release_live(*checked);
  return done.string();
}

const core::Record<InterruptedRecording>& InterruptedRecording::record_spec() {
  static const auto spec = core::Record<InterruptedRecording>("InterruptedRecording")
                               .required("path", &InterruptedRecording::path)
                               .required("seconds", &InterruptedRecording::seconds)
                               .required("bytes", &InterruptedRecording::bytes);
  return spec;
}

namespace {

// The unix milliseconds of a live recording's first piece, from its name.
std::optional<std::int64_t> first_piece_ms(const std::string& name) {
  // For "mavrel_live_ab_1500.webm" the digits between the last underscore before the last dot and
  // that dot give 1500. A missing, empty or non-digit part gives no value.
  auto dot = name.rfind('.');
  auto under = name.rfind('_', dot);
  if (dot == std::string::npos || under == std::string::npos || under + 1 >= dot) return std::nullopt;
  std::int64_t ms = 0;
  for (char c : name.substr(under + 1, dot - under - 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  return ms;
}

}  // namespace

std::vector<InterruptedRecording> interrupted_recordings(RecordingsInstance& self) {
  std::vector<std::pair<std::int64_t, InterruptedRecording>> found;
  auto tmp = platform::private_temp_folder();
  if (!tmp) return {};
  DIR* dir = ::opendir(tmp->c_str());
  if (!dir) return {};
  const auto began = std::chrono::duration_cast<std::chrono::nanoseconds>(self.started().time_since_epoch()).count();
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (!name.starts_with(kLiveRecordingPrefix) || !is_valid_utf8(name)) continue;
    auto full = *tmp / name;
    int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat sb {};
    // Type, size and time are read from the open descriptor, so they describe the same file that
    // the lock is tried on.
    const bool file = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode);
    const std::int64_t written_ns = static_cast<std::int64_t>(sb.st_mtim.tv_sec) * 1'000'000'000 + sb.st_mtim.tv_nsec;
    const std::int64_t written_ms = written_ns / 1'000'000;
    // A copy that is still recording into it holds its lock.
    const bool free = file && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    // The time test also leaves out a file that this run has created but not yet locked.
    if (!free || written_ns >= began) continue;
    InterruptedRecording r;
    r.path = full.string();
    r.bytes = static_cast<std::uint64_t>(sb.st_size);
    // A name without a start time falls back to the last write, which gives 1 second. With a start
    // of 1000 ms and a last write at 61400 ms, (60400 + 500) / 1000 + 1 gives 61.
    auto first = first_piece_ms(name);
    std::int64_t from = first ? *first : written_ms;
    // The first piece holds the recording's first second.
    r.seconds = written_ms > from ? static_cast<std::uint64_t>((written_ms - from + 500) / 1000) + 1 : 1;
    found.emplace_back(from, std::move(r));
  }
  ::closedir(dir);
  // readdir promises no order, so the start time is kept beside each entry for sorting and dropped
  // afterwards.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<InterruptedRecording> out;
  out.reserve(found.size());
  for (auto& [from, r] : found) out.push_back(std::move(r));
  return out;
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
    // Files with the live prefix match neither branch, so interrupted recordings survive the sweep
    // and can still be listed.
    if (name.starts_with(kRecordingPrefix)) {
      // unlink refuses folders, so a folder with such a name stays.
      if (::unlink(full.c_str()) == 0) ++removed;
    } else if (name.starts_with(kWorkFolderPrefix)) {
      // A work folder that cannot be removed is passed over, and work folders are not part of the
      // count reported below.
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
