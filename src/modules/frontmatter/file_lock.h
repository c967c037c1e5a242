#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::frontmatter {

// How long a copy of the program waits for another copy that is writing the same file.
inline constexpr std::chrono::milliseconds kFileLockWait{10000};

// The hidden file in the vault's "_meta" folder on which copies of the program lock the files
// of that vault. No listing shows it: listings leave out "_meta" and hidden names.
inline constexpr std::string_view kVaultLockFile = ".write.lock";

// Holds the lock of one file for as long as it lives, against other threads and against other
// copies of the program on the same vault, whoever runs them and from whichever machine: an
// advisory lock on one byte of the vault's lock file ("_meta/.write.lock", created with the
// vault's permissions), chosen by the file's path within the vault. A file outside any vault,
// or of a vault that has no "_meta" folder yet or whose file system keeps no locks, is locked
// in a folder of the user's own instead, which only copies run by that user share.
//
// Hold it across a read-modify-write of a file so that no other update of the same file is
// lost. The lock is recursive within a thread: a thread that holds it may take it again
// (write_atomic takes it too). A file is known by its folder's identity and its name, not by
// how its path is spelled. When another copy does not let the file go within `wait`, the lock
// is not held: the caller must change nothing and answer with busy_error().
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& target, std::chrono::milliseconds wait = kFileLockWait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return held_; }
  // Whether no writer anywhere can hold the file's lock while this one does. Not so in a vault
  // whose lock file cannot be locked (a file system that keeps no locks): then only this
  // user's copies are held off, and writers must use temporary names of their own.
  bool alone() const;
  // FileWriteError "The vault is busy: another copy of the program is writing <file>. Try
  // again.", the file named by its path within the vault.
  core::MavrelError busy_error() const;

  struct Entry;

 private:
  std::shared_ptr<Entry> entry_;
  bool held_ = false;
  std::string shown_;  // the file as the busy error names it
};

}  // namespace mv::frontmatter
