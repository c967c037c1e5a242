#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "support/temp_dir.h"

namespace mv::frontmatter {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another copy of the program, run by someone with a runtime folder of their own, holding the
// lock of `target` in `vault` until the copy is destroyed.
class OtherCopy {
 public:
  OtherCopy(const fs::path& vault, const fs::path& target, const fs::path& runtime) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      char c = 0;
      {
        FileLock lock(vault, target);
        c = lock.held() ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = 0;
    held_ = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
  }
  ~OtherCopy() {
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST(VaultLock, AnotherUsersCopyHoldsTheFileOffForABoundedWait) {
  test::TempDir dir;
  const fs::path vault = dir / "vault";
  fs::create_directories(vault / "_meta");
  fs::create_directories(dir / "other-run");
  ::chmod(vault.c_str(), 0770);
  const fs::path target = vault / "Jan Jansen (1980-01-02)" / "person.md";
  fs::create_directories(target.parent_path());
  const mode_t old_mask = ::umask(077);
  {
    OtherCopy other(vault, target, dir / "other-run");
    ::umask(old_mask);
    ASSERT_TRUE(other.held());

    FileLock lock(vault, target, 50ms);
    ASSERT_FALSE(lock.held());
    EXPECT_EQ(lock.busy_error().kind(), core::ErrorKind::FileWriteError);
    EXPECT_EQ(
        lock.busy_error().text(),
        "The vault is busy: another copy of the program is writing Jan Jansen (1980-01-02)/person.md. Try again.");
    FileLock other_file(vault, vault / "_meta" / "time_tracking.json", 50ms);
    EXPECT_TRUE(other_file.held());
  }
  FileLock lock(vault, target, 50ms);
  EXPECT_TRUE(lock.held());

  // The lock file is hidden in "_meta" and open to everyone the vault folder lets in.
  struct stat st {};
  ASSERT_EQ(::stat((vault / "_meta" / std::string(kVaultLockFile)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_TRUE(std::string(kVaultLockFile).starts_with('.'));
  EXPECT_EQ(std::distance(fs::directory_iterator(vault / "_meta"), fs::directory_iterator()), 1);
}

TEST(VaultLock, WritersUseNamesOfTheirOwnWhenTheVaultLockCannotHold) {
  test::TempDir dir;
  const fs::path vault = dir / "vault";
  const fs::path target = vault / "_meta" / "time_tracking.json";
  fs::create_directories(vault / "_meta" / std::string(kVaultLockFile));  // cannot be locked
  fs::create_directories(vault / "_meta" / "time_tracking.json.tmp" / "inner");

  ASSERT_TRUE(write_atomic(vault, target, "[]"));
  EXPECT_EQ(test::read_file(target), "[]");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(vault / "_meta")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{std::string(kVaultLockFile), "time_tracking.json", "time_tracking.json.tmp"}));

  // Where the lock holds, the one writer uses the name beside the target.
  fs::remove(vault / "_meta" / std::string(kVaultLockFile));
  auto blocked = write_atomic(vault, target, "[1]");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text(), "Is a directory (os error 21)");
}

// The names in a folder, sorted; empty when it does not exist.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A new practice's vault holds persons only: no "_meta" yet. Copies with runtime folders of their
// own still hold each other off, on a lock file the first of them makes inside that vault, also
// when the vault lies in a folder that has a "_meta" of its own.
TEST(VaultLock, AVaultWithoutMetaIsLockedInsideItself) {
  test::TempDir dir;
  const fs::path outer = dir / "practice";
  const fs::path vault = outer / "vault";
  fs::create_directories(outer / "_meta");
  const fs::path target = vault / "Jan Jansen (1980-01-02)" / "todo.md";
  fs::create_directories(target.parent_path());
  fs::create_directories(dir / "other-run");
  {
    OtherCopy other(vault, target, dir / "other-run");
    ASSERT_TRUE(other.held());
    FileLock lock(vault, target, 50ms);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.busy_error().text(),
              "The vault is busy: another copy of the program is writing Jan Jansen (1980-01-02)/todo.md. Try again.");
  }
  EXPECT_EQ(names_in(vault / "_meta"), std::vector<std::string>{std::string(kVaultLockFile)});
  EXPECT_TRUE(names_in(outer / "_meta").empty());
  EXPECT_EQ(names_in(outer), (std::vector<std::string>{"_meta", "vault"}));

  // The writer uses the name beside the target once the lock holds everywhere.
  ASSERT_TRUE(write_atomic(vault, target, "- [ ] call back\n"));
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"todo.md"});
  EXPECT_TRUE(names_in(outer / "_meta").empty());
}

// A vault folder that does not exist is not made by its lock; the write fails on the missing
// folder as before.
TEST(VaultLock, TheLockNeverCreatesTheVault) {
  test::TempDir dir;
  const fs::path vault = dir / "nowhere";
  auto r = write_atomic(vault, vault / "_meta" / "settings.json", "{}");
  ASSERT_FALSE(r);
  EXPECT_FALSE(fs::exists(vault));
}

// While another copy holds a file, every write of it in this copy answers the busy error after
// one wait, not after the waits of the writes queued before it.
TEST(VaultLock, WritesQueuedBehindAnotherCopyShareNoWait) {
  test::TempDir dir;
  const fs::path vault = dir / "vault";
  const fs::path target = vault / "Jan Jansen (1980-01-02)" / "todo.md";
  fs::create_directories(target.parent_path());
  fs::create_directories(dir / "other-run");
  OtherCopy other(vault, target, dir / "other-run");
  ASSERT_TRUE(other.held());

  constexpr int kWriters = 12;
  constexpr auto kWait = 200ms;
  std::vector<std::chrono::steady_clock::duration> took(kWriters);
  std::vector<int> busy(kWriters, 0);
  {
    std::vector<std::jthread> writers;
    writers.reserve(kWriters);
    for (int i = 0; i < kWriters; ++i) {
      writers.emplace_back([&, i] {
        const auto start = std::chrono::steady_clock::now();
        FileLock lock(vault, target, kWait);
        busy[i] = lock.held() ? 0 : 1;
        took[i] = std::chrono::steady_clock::now() - start;
      });
    }
  }
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_EQ(busy[i], 1) << i;
    EXPECT_LT(took[i], 4 * kWait) << i;  // queued one after another, the last would take 12 waits
  }
}

}  // namespace
}  // namespace mv::frontmatter
