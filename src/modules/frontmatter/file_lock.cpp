#include "modules/frontmatter/file_lock.h"

#include "core/record_id.h"
#include "core/vault_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

namespace mv::frontmatter {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct FileLock::Entry {
  std::recursive_timed_mutex mutex;
  std::string key;
  std::size_t users = 0;  // guarded by the registry's mutex
  // The lock between processes: held while a FileLock of the holding thread holds it. Touched
  // only by the thread that holds `mutex`.
  std::size_t depth = 0;
  int lock_fd = -1;
  bool alone = true;  // whether no writer elsewhere can hold the file's lock at the same time
};

namespace {

// The per-file lock registry: an entry lives while some FileLock uses it.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<FileLock::Entry>> entries;
};

Registry& registry() {
  static Registry r;
  return r;
}

// A file as the lock knows it: its folder's real path (links and ".." resolved, as far as the
// folder exists; the rest as spelled) joined with its name, so one folder reached through two
// spellings is one lock, and the path stays the same when a missing folder is created in the
// middle of a write.
fs::path real_target(const fs::path& target) {
  std::error_code ec;
  auto abs = fs::absolute(target, ec);
  fs::path normal = (ec ? target : abs).lexically_normal();
  const fs::path name = normal.filename();
  if (!name.empty()) {
    auto folder = fs::weakly_canonical(normal.parent_path(), ec);
    if (!ec) return folder / name;
  }
  return normal;
}

// The vault root as the lock knows it (links and ".." resolved as far as it exists), and the
// file's path within it; both empty when the file is not inside that vault.
std::pair<fs::path, fs::path> place_in_vault(const fs::path& vault, const fs::path& real) {
  if (vault.empty()) return {};
  std::error_code ec;
  auto abs = fs::absolute(vault, ec);
  if (ec) return {};
  fs::path root = fs::weakly_canonical(abs.lexically_normal(), ec);
  if (ec) return {};
  if (root.filename().empty()) root = root.parent_path();  // a root spelled with a final "/"
  fs::path rel = real.lexically_relative(root);
  if (rel.empty() || rel == "." || *rel.begin() == "..") return {};
  return {root, rel};
}

// Tries `attempt` (0, a sign that another holder has the lock, or another errno) until it
// succeeds, fails for another reason, or the deadline has passed (ETIMEDOUT).
template <class Attempt>
int poll_lock(Attempt attempt, LockDeadline deadline) {
  auto pause = 1ms;
  for (;;) {
    const int err = attempt();
    if (err != EAGAIN && err != EACCES && err != EWOULDBLOCK && err != EINTR) return err;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return ETIMEDOUT;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, 20ms);
  }
}

std::uint64_t hash64(std::string_view text) {
  unsigned char hash[8];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
  std::uint64_t v = 0;
  std::memcpy(&v, hash, sizeof v);
  return v;
}

// Opens the vault's lock file, creating it (and the vault's "_meta" folder when there is none
// yet) with the permissions the vault folder gives (without execute bits for the file) whatever
// the user's umask, so that every user who may write the vault may also lock it. -1 when it
// cannot be opened for writing; the vault folder itself is never created here.
int open_vault_lock_file(const fs::path& vault) {
  struct stat st {};
  if (::stat(vault.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  const fs::path meta = vault / "_meta";
  if (::mkdir(meta.c_str(), st.st_mode & 0777) == 0)
    ::chmod(meta.c_str(), st.st_mode & 0777);
  else if (errno != EEXIST)
    return -1;
  const fs::path path = meta / std::string(kVaultLockFile);
  const mode_t mode = st.st_mode & 0666;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) {
    ::fchmod(fd, mode);
    return fd;
  }
  if (errno != EEXIST) return -1;
  return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
}

// Locks the byte of the file's path within the vault, with a lock of the open file (not of
// the process, so two threads never share it and closing any other descriptor keeps it).
// Returns 0, ETIMEDOUT, or the errno of a file system that keeps no such locks.
int lock_in_vault(int fd, const std::string& rel, LockDeadline deadline) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(hash64(rel) % 0x7fffffffu);  // within 32-bit offsets
  fl.l_len = 1;
  return poll_lock([&] { return ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno; }, deadline);
}

// The private folder of the lock files that copies of the program running as this user share:
// in the user's runtime folder, else in the shared temporary folder. Empty when no such folder
// can be made or it is not this user's own.
std::string user_lock_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime != nullptr && runtime[0] == '/'
                           ? std::string(runtime) + "/mavrel-vuvod-locks"
                           : "/tmp/mavrel-vuvod-locks-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  return folder;
}

// The user's own lock file of a file: its name is a hash of the file's path, so no vault names
// appear outside the vault. -1 when there is none (then only the lock within this process
// holds).
int open_user_lock_file(const std::string& key) {
  const std::string folder = user_lock_folder();
  if (folder.empty()) return -1;
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
  const std::string path = folder + "/" + core::hex_text(hash, sizeof hash) + ".lock";
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Takes the lock between processes for an entry whose thread holds its mutex. Returns 0, or
// ETIMEDOUT when another copy held it until the deadline.
int lock_between_processes(FileLock::Entry& e, const fs::path& vault, const fs::path& rel, LockDeadline deadline) {
  if (e.depth > 0) {
    ++e.depth;
    return 0;
  }
  if (sodium_init() < 0) {  // no hashes: only the lock within this process holds
    e.depth = 1;
    return 0;
  }
  if (!vault.empty()) {
    if (int fd = open_vault_lock_file(vault); fd >= 0) {
      const int err = lock_in_vault(fd, rel.native(), deadline);
      if (err == 0) {
        e.lock_fd = fd;
        e.depth = 1;
        e.alone = true;
        return 0;
      }
      ::close(fd);
      if (err == ETIMEDOUT) return err;
    }
    // A vault whose lock file cannot be made or used (a read-only "_meta", a file system that
    // keeps no locks): the user's own lock still holds off this user's copies, and the writers
    // of other users must not meet in a shared name.
    e.alone = false;
  } else {
    e.alone = true;
  }
  int fd = open_user_lock_file(e.key);
  if (fd >= 0) {
    const int err = poll_lock([&] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }, deadline);
    if (err == ETIMEDOUT) {
      ::close(fd);
      return err;
    }
    if (err != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  e.lock_fd = fd;
  e.depth = 1;
  return 0;
}

void unlock_between_processes(FileLock::Entry& e) {
  if (--e.depth != 0) return;
  if (e.lock_fd >= 0) ::close(e.lock_fd);  // closing the only descriptor lets the lock go
  e.lock_fd = -1;
}

}  // namespace

FileLock::FileLock(const fs::path& vault, const fs::path& target, LockDeadline deadline) {
  const fs::path real = real_target(target);
  const auto [root, rel] = place_in_vault(vault, real);
  shown_ = core::path_display(root.empty() ? real : rel);
  std::string key = real.native();
  auto& reg = registry();
  {
    std::lock_guard guard(reg.mutex);
    auto& slot = reg.entries[key];
    if (!slot) {
      slot = std::make_shared<Entry>();
      slot->key = std::move(key);
    }
    ++slot->users;
    entry_ = slot;
  }
  // Other threads of this copy writing the file count against the same deadline as other copies.
  // The mutex waits until the same moment told on the system clock: its steady-clock wait is a
  // system call the thread checker does not follow, which then takes every unlock for a fault.
  const auto left = deadline - std::chrono::steady_clock::now();
  mutex_held_ = entry_->mutex.try_lock_until(std::chrono::system_clock::now() +
                                             std::chrono::duration_cast<std::chrono::system_clock::duration>(left));
  held_ = mutex_held_ && lock_between_processes(*entry_, root, rel, deadline) == 0;
}

core::Result<FileLock> FileLock::take(const fs::path& vault, const fs::path& target, LockDeadline deadline) {
  FileLock lock(vault, target, deadline);
  if (!lock.held()) return core::fail(lock.busy_error());
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : entry_(std::move(other.entry_)),
      mutex_held_(std::exchange(other.mutex_held_, false)),
      held_(std::exchange(other.held_, false)),
      shown_(std::move(other.shown_)) {}

FileLock::~FileLock() {
  if (!entry_) return;  // moved from
  if (held_) unlock_between_processes(*entry_);
  if (mutex_held_) entry_->mutex.unlock();
  auto& reg = registry();
  std::lock_guard guard(reg.mutex);
  if (--entry_->users == 0) reg.entries.erase(entry_->key);
}

bool FileLock::alone() const { return held_ && entry_->alone; }

core::MavrelError FileLock::busy_error() const {
  return core::MavrelError::file_write("The vault is busy: another copy of the program is writing " + shown_ +
                                       ". Try again.");
}

}  // namespace mv::frontmatter
