#pragma once

#include <filesystem>
#include <memory>

namespace mv::frontmatter {

// Holds the lock of one file for as long as it lives, against other threads and against other
// copies of the program on the same vault (an advisory lock on a lock file of the user's own,
// outside the vault). Hold it across a read-modify-write of a file so that no other update of
// the same file is lost. The lock is recursive within a thread: a thread that holds it may take
// it again (write_atomic takes it too). A file is known by its folder's identity and its name,
// not by how its path is spelled.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& target);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  struct Entry;

 private:
  std::shared_ptr<Entry> entry_;
};

}  // namespace mv::frontmatter
