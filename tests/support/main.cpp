#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Every test program runs with private data, cache and temporary folders, so nothing touches
// the real home folder.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string base = (fs::temp_directory_path() / ("mv-test-" + std::to_string(::getpid()))).string();
  fs::create_directories(base + "/data");
  fs::create_directories(base + "/cache");
  fs::create_directories(base + "/tmp");
  ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  ::setenv("TMPDIR", (base + "/tmp").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (base + "/tmp").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(base, ec);
  return rc;
}
