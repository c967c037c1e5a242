/*
 * Looks for a GPU render node that this process can open and, when there is none, switches off the
 * web view's DMA-BUF renderer through the environment, unless that variable is already set.
 */
#include "shell/renderer_choice.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace mv::shell {

namespace {

constexpr const char* kDisableBufferSharing = "WEBKIT_DISABLE_DMABUF_RENDERER";

}  // namespace

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dri_dir, ec);
  // A missing or unreadable folder counts as having no render node.
  if (ec) return false;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return false;
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") && ::access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

void choose_web_renderer() {
  if (std::getenv(kDisableBufferSharing) != nullptr) return;
  if (!has_render_node("/dev/dri")) ::setenv(kDisableBufferSharing, "1", 0);
}

}  // namespace mv::shell
