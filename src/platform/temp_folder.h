#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace mv::platform {

// The private temporary folder of this program's recordings and intermediate audio files:
// $XDG_RUNTIME_DIR/<identifier> when that variable names a folder, else
// ($TMPDIR or /tmp)/<identifier>-<uid>. It is created with mode 0700 when missing; an existing
// one must be a real folder (not a link) owned by this user, and is set back to 0700. The
// error is a readable reason.
std::expected<std::filesystem::path, std::string> private_temp_folder();

// Creates a new file (never replacing or following anything) with mode 0600 and writes
// `bytes` into it. The error is the system's text.
std::expected<void, std::string> write_new_private_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mv::platform
