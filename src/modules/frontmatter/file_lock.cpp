#include "modules/frontmatter/file_lock.h"

#include "core/record_id.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

namespace mv::frontmatter {

struct FileLock::Entry {
  std::recursive_mutex mutex;
  std::string key;
  std::size_t users = 0;  // guarded by the registry's mutex
  // The lock between processes: held while this process holds the entry at all. Touched only
  // by the thread that holds `mutex`.
  std::size_t depth = 0;
  int lock_fd = -1;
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

// A file is known by its folder's real path (links and ".." resolved, as far as the folder
// exists; the rest as spelled) and its name, so one folder reached through two spellings is one
// lock, and the key stays the same when a missing folder is created in the middle of a write.
std::string lock_key(const std::filesystem::path& target) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(target, ec);
  const std::filesystem::path normal = (ec ? target : abs).lexically_normal();
  const std::filesystem::path name = normal.filename();
  if (!name.empty()) {
    auto folder = std::filesystem::weakly_canonical(normal.parent_path(), ec);
    if (!ec) return (folder / name).native();
  }
  return normal.native();
}

// The private folder of the lock files that copies of the program running as this user share:
// in the user's runtime folder, else in the shared temporary folder. Empty when no such folder
// can be made or it is not this user's own.
std::string lock_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime != nullptr && runtime[0] == '/'
                           ? std::string(runtime) + "/mavrel-vuvod-locks"
                           : "/tmp/mavrel-vuvod-locks-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  return folder;
}

// The lock file of a key: its name is a hash of the key, so no vault names appear outside the
// vault. Returns the open descriptor, or -1 (then only the lock within this process holds).
int open_lock_file(const std::string& key) {
  const std::string folder = lock_folder();
  if (folder.empty() || sodium_init() < 0) return -1;
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
  const std::string name = core::hex_text(hash, sizeof hash);
  const std::string path = folder + "/" + name + ".lock";
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void lock_between_processes(FileLock::Entry& e) {
  if (e.depth++ != 0) return;
  e.lock_fd = open_lock_file(e.key);
  if (e.lock_fd < 0) return;
  while (::flock(e.lock_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void unlock_between_processes(FileLock::Entry& e) {
  if (--e.depth != 0) return;
  if (e.lock_fd >= 0) {
    ::flock(e.lock_fd, LOCK_UN);
    ::close(e.lock_fd);
    e.lock_fd = -1;
  }
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& target) {
  std::string key = lock_key(target);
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
  entry_->mutex.lock();
  lock_between_processes(*entry_);
}

FileLock::~FileLock() {
  unlock_between_processes(*entry_);
  entry_->mutex.unlock();
  auto& reg = registry();
  std::lock_guard guard(reg.mutex);
  if (--entry_->users == 0) reg.entries.erase(entry_->key);
}

}  // namespace mv::frontmatter
