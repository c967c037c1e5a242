#pragma once

#include <filesystem>
#include <memory>

namespace mv::frontmatter {

// Holds the process-wide lock of one file path for as long as it lives. Hold it across a
// read-modify-write of a file so that no other thread's update of the same file is lost. The
// lock is recursive: a thread that holds it may take it again (write_atomic takes it too).
// Paths are compared after making them absolute and lexically normal.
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
