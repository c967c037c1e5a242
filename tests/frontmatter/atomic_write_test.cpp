/*
 * Checks that a write replaces a file whole or leaves it as it was, and that holding a file's lock
 * makes read-then-write sequences of several threads add up. The writer fills a temporary file
 * beside the target, named with ".tmp" added, and then renames it over the target, taking the lock
 * itself along the way. The failure cases therefore block one step at a time, while the thread
 * tests look for mixed content, lost updates and leftovers. Each test works in a temporary folder
 * of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "core/text.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/frontmatter/file_lock.h"
#include "support/temp_dir.h"

namespace mv::frontmatter {
namespace {

namespace fs = std::filesystem;
using core::ErrorKind;

// Looks in `dir` itself, not in its subfolders, and goes by the last extension, so
// "report.final.md.tmp" counts. A folder with such a name counts too.
bool has_tmp_files(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".tmp") return true;
  }
  return false;
}

TEST(WriteAtomic, ReplacesAndCreates) {
  test::TempDir dir;
  auto target = dir.write("person.md", "old");
  ASSERT_TRUE(write_atomic({}, target, "new content"));
  EXPECT_EQ(test::read_file(target), "new content");
  ASSERT_TRUE(write_atomic({}, dir / "empty.md", ""));
  EXPECT_EQ(test::read_file(dir / "empty.md"), "");
  EXPECT_FALSE(has_tmp_files(dir.path()));
}

TEST(WriteAtomic, LeftoverTemporaryFileIsOverwrittenAndGone) {
  test::TempDir dir;
  // The leftover is longer than "{}" on purpose: if the writer opened it without emptying it
  // first, the old tail would show up in settings.json.
  dir.write("settings.json.tmp", "stale leftover that is longer than the new content");
  ASSERT_TRUE(write_atomic({}, dir / "settings.json", "{}"));
  EXPECT_EQ(test::read_file(dir / "settings.json"), "{}");
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

TEST(WriteAtomic, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  test::TempDir dir;
  {
    // With the parent folder missing, the temporary file has nowhere to go; the writer must report
    // that and not create the folder.
    auto r = write_atomic({}, dir / "missing" / "x.md", "data");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::FileWriteError);
    EXPECT_EQ(r.error().text(), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(dir / "missing"));
  }
  {
    // The temporary name is the whole file name plus ".tmp": block it with a folder.
    auto target = dir.write("report.final.md", "old report");
    fs::create_directories(dir / "report.final.md.tmp" / "inner");
    auto r = write_atomic({}, target, "new report");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::FileWriteError);
    EXPECT_EQ(r.error().text(), "Is a directory (os error 21)");
    EXPECT_EQ(test::read_file(target), "old report");
    // The blocking folder itself ends in ".tmp", so it has to go before the has_tmp_files check
    // that closes this test.
    fs::remove_all(dir / "report.final.md.tmp");
  }
  {
    // Renaming over a folder fails after the temporary file was written.
    fs::create_directories(dir / "folder.md" / "inner");
    auto r = write_atomic({}, dir / "folder.md", "data");
    ASSERT_FALSE(r);
    // The kind tells which step failed: RenameError once the temporary file was written,
    // FileWriteError for what comes before.
    EXPECT_EQ(r.error().kind(), ErrorKind::RenameError);
    EXPECT_TRUE(fs::is_directory(dir / "folder.md" / "inner"));
  }
  // Paths that name no file: empty, the root, and those ending in "." or "..". The message repeats
  // the path as given, so for "" it ends right after the colon and space.
  for (const char* bad : {"", "/", "/tmp/x/..", "."}) {
    auto r = write_atomic({}, bad, "data");
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind(), ErrorKind::FileWriteError);
    EXPECT_EQ(r.error().text(), std::string("Invalid target path: ") + bad);
  }
  // Root is not held back by permission bits, so the write would succeed there and the case is
  // skipped.
  if (::geteuid() != 0) {
    auto sub = dir / "locked";
    fs::create_directories(sub);
    auto target = dir.write("locked/person.md", "kept");
    // Read and execute without write: the folder can be entered, but no temporary file can be made
    // in it.
    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = write_atomic({}, target, "lost");
    // The rights come back before the assertions, because a failing ASSERT leaves the test at once
    // and the folder could then not be cleaned up.
    fs::permissions(sub, fs::perms::owner_all);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::FileWriteError);
    EXPECT_EQ(r.error().text(), "Permission denied (os error 13)");
    EXPECT_EQ(test::read_file(target), "kept");
  }
  EXPECT_FALSE(has_tmp_files(dir.path()));
}

TEST(WriteAtomic, ConcurrentWritersNeverProduceAMixedFile) {
  test::TempDir dir;
  const auto target = dir / "tracking.json";
  // The file exists before the reader starts and is 256 KiB of one letter. Whole content is thus
  // easy to recognise: the right size and a single letter throughout.
  ASSERT_TRUE(write_atomic({}, target, std::string(std::size_t{256} * 1024, 'A')));
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      auto text = core::read_file_bytes(target);
      if (!text) continue;  // between the writers' renames the file always exists
      // The size is compared first, so front() is not reached for an empty text.
      if (text->size() != std::size_t{256} * 1024 || text->find_first_not_of(text->front()) != std::string::npos)
        ++torn;
    }
  });
  std::vector<std::thread> writers;
  writers.reserve(6);
  std::atomic<int> failures{0};
  for (int w = 0; w < 6; ++w) {
    writers.emplace_back([&, w] {
      // Writer 0 writes only 'B', writer 5 only 'G', so a mix of two writers shows as a second
      // letter.
      const std::string content(std::size_t{256} * 1024, static_cast<char>('B' + w));
      for (int i = 0; i < 15; ++i) {
        if (!write_atomic({}, target, content)) ++failures;
      }
    });
  }
  for (auto& t : writers) t.join();
  // Set only after the writers have been joined, so the reader keeps looking during all 90 writes.
  stop = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  auto final_text = test::read_file(target);
  ASSERT_EQ(final_text.size(), 256u * 1024);
  EXPECT_EQ(final_text.find_first_not_of(final_text.front()), std::string::npos);
  EXPECT_FALSE(has_tmp_files(dir.path()));
}

TEST(FileLock, NestsOnOneThreadAndHoldsOthersOff) {
  test::TempDir dir;
  const auto target = dir / "todo.md";
  ASSERT_TRUE(write_atomic({}, target, "0"));
  std::atomic<bool> wrote{false};
  // Declared outside the block so that it is joined after both locks are gone; joining inside
  // would wait for a thread that is itself waiting for the lock.
  std::thread other;
  {
    FileLock outer({}, target);
    FileLock again({}, dir.path() / "." / "todo.md");  // same file, other spelling
    ASSERT_TRUE(write_atomic({}, target, "1"));        // the writer takes the lock again
    other = std::thread([&] {
      (void)write_atomic({}, target, "2");
      wrote = true;
    });
    // Gives the other thread time to reach the lock. If it starts late, the checks below still
    // pass, so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(test::read_file(target), "1");
  }
  other.join();
  EXPECT_EQ(test::read_file(target), "2");
}

TEST(FileLock, ReadModifyWriteUnderTheLockLosesNoUpdate) {
  test::TempDir dir;
  const auto target = dir / "count.txt";
  ASSERT_TRUE(write_atomic({}, target, "0"));
  std::vector<std::thread> threads;
  threads.reserve(20);
  for (int t = 0; t < 20; ++t) {
    threads.emplace_back([&] {
      // The lock covers both the read and the write. Without it two threads could both read "4"
      // and both write "5", and the count would end below 20. The yield makes such an overlap
      // likelier.
      FileLock lock({}, target);
      const int n = std::stoi(test::read_file(target));
      std::this_thread::yield();
      ASSERT_TRUE(write_atomic({}, target, std::to_string(n + 1)));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(test::read_file(target), "20");
}

}  // namespace
}  // namespace mv::frontmatter
