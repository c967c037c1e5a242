#pragma once

#include <filesystem>

namespace mv::shell {

// Whether `dri_dir` offers a render node this process may open (a GPU it can draw with).
bool has_render_node(const std::filesystem::path& dri_dir);

// Without a render node the web view's buffer-sharing renderer has no GPU to draw with and
// falls back to copying every frame through shared memory, which holds each frame back by one
// or two display refreshes (a key typed shows 10–20 ms later). The web view then draws the way
// it did before that renderer, which keeps its frames as prompt as the page's work allows.
// A choice the user made in the environment stands. Called before anything starts a thread or
// a web process.
void choose_web_renderer();

}  // namespace mv::shell
