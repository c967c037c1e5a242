#include "modules/frontmatter/file_lock.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace mv::frontmatter {

struct FileLock::Entry {
  std::recursive_mutex mutex;
  std::string key;
  std::size_t users = 0;  // guarded by the registry's mutex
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

std::string lock_key(const std::filesystem::path& target) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(target, ec);
  return (ec ? target : abs).lexically_normal().native();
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
}

FileLock::~FileLock() {
  entry_->mutex.unlock();
  auto& reg = registry();
  std::lock_guard guard(reg.mutex);
  if (--entry_->users == 0) reg.entries.erase(entry_->key);
}

}  // namespace mv::frontmatter
