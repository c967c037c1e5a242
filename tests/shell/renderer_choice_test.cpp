/*
 * Checks has_render_node against small folders built for each case: the answer is true once an
 * entry such as renderD128 is present, and false for an empty folder, a lone card0 or a folder
 * that does not exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "shell/renderer_choice.h"

namespace {

namespace fs = std::filesystem;

// A device folder holding the given entries, removed again afterwards.
struct DeviceDir {
  // The process id keeps parallel runs apart and the counter keeps the cases of one run apart:
  // process 4711 uses names ending in 4711-0, then 4711-1.
  fs::path path =
      fs::temp_directory_path() / ("mv-dri-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  explicit DeviceDir(const std::vector<std::string>& names) {
    fs::create_directories(path);
    for (const auto& n : names) std::ofstream(path / n) << "";
  }
  ~DeviceDir() { fs::remove_all(path); }
  static inline int counter = 0;
};

TEST(WebRenderer, AGpuIsThereOnlyWithARenderNode) {
  const struct {
    std::vector<std::string> entries;
    bool expected;
  } cases[] = {
      {{}, false},
      {{"card0"}, false},
      {{"card0", "renderD128"}, true},
      {{"renderD129"}, true},
  };
  for (const auto& c : cases) {
    DeviceDir dir(c.entries);
    EXPECT_EQ(mv::shell::has_render_node(dir.path), c.expected) << ::testing::PrintToString(c.entries);
  }
  EXPECT_FALSE(mv::shell::has_render_node(fs::temp_directory_path() / "mv-no-such-device-folder"));
}

}  // namespace
