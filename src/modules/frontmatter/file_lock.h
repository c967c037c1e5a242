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

// When a lock wait ends at the latest: the same deadline may be given to each of the locks of
// one call, so that the call waits kFileLockWait at most in all.
using LockDeadline = std::chrono::steady_clock::time_point;
inline LockDeadline lock_deadline(std::chrono::milliseconds wait = kFileLockWait) {
  return std::chrono::steady_clock::now() + wait;
}

// Holds the lock of one file for as long as it lives, against other threads and against other
// copies of the program on the same vault, whoever runs them and from whichever machine: an
// advisory lock on one byte of the vault's lock file ("<vault>/_meta/.write.lock", created with
// the vault's permissions, and its "_meta" folder with it when the vault has none yet), chosen
// by the file's path within the vault. `vault` is the vault root the call was given; the lock
// of its files is only ever taken there, never in a folder above it. A file outside that vault
// (or of no vault: an empty `vault`) is locked in a folder of the user's own, which only copies
// run by that user share; so is a file of a vault whose lock file cannot be made or locked (a
// file system that keeps no locks), and then writers use temporary names of their own.
//
// Hold it across a read-modify-write of a file so that no other update of the same file is
// lost. The lock is recursive within a thread: a thread that holds it may take it again
// (write_atomic takes it too). A file is known by its folder's identity and its name, not by
// how its path is spelled. The wait for other threads of this copy and the wait for other
// copies end at the same deadline; when the file is not free by then the lock is not held.
//
// Take it with take(): the held lock, or busy_error() for the caller to answer with, changing
// nothing. A lock that was constructed directly must be checked with held() before use.
class FileLock {
 public:
  static core::Result<FileLock> take(const std::filesystem::path& vault, const std::filesystem::path& target,
                                     LockDeadline deadline);
  static core::Result<FileLock> take(const std::filesystem::path& vault, const std::filesystem::path& target,
                                     std::chrono::milliseconds wait = kFileLockWait) {
    return take(vault, target, lock_deadline(wait));
  }

  FileLock(const std::filesystem::path& vault, const std::filesystem::path& target, LockDeadline deadline);
  explicit FileLock(const std::filesystem::path& vault, const std::filesystem::path& target,
                    std::chrono::milliseconds wait = kFileLockWait)
      : FileLock(vault, target, lock_deadline(wait)) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // The lock passes to the new object; the moved-from one holds and releases nothing.
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;

  bool held() const { return held_; }
  // Whether no writer anywhere can hold the file's lock while this one does. Not so where the
  // vault's lock file cannot be used: then only this user's copies are held off, and writers
  // must use temporary names of their own.
  bool alone() const;
  // FileWriteError "The vault is busy: another copy of the program is writing <file>. Try
  // again.", the file named by its path within the vault.
  core::MavrelError busy_error() const;

  struct Entry;

 private:
  std::shared_ptr<Entry> entry_;
  bool mutex_held_ = false;  // the lock within this process
  bool held_ = false;
  std::string shown_;  // the file as the busy error names it
};

}  // namespace mv::frontmatter
