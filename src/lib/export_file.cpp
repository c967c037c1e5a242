// read_export_file: the page imports a settings or library export the user picked in a file
// dialog. The path is the user's choice; it is not tied to a vault.

#include "lib/export_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "lib/command_table.h"

namespace mv::lib {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Reply read_export_file(std::string path) {
  auto text = read_text_file_utf8(path);
  if (!text) return core::fail(std::move(text.error()));
  return nlohmann::json(std::move(*text));
}

}  // namespace

core::Result<std::string> read_text_file_utf8(const std::string& path) {
  if (path.find('\0') != std::string::npos) return core::fail(core::error_from_errno(EINVAL));
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return core::fail(core::error_from_errno(errno));
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return core::fail(core::error_from_errno(errno));
    }
    if (got == 0) break;
    out.append(buf, static_cast<std::size_t>(got));
  }
  if (!is_utf8(out)) return core::fail(core::MavrelError::file_read("stream did not contain valid UTF-8"));
  return out;
}

std::vector<Command> lib_commands() {
  return {
      command("read_export_file", Mode::MainThread, [](const App&, std::string path) { return read_export_file(std::move(path)); },
              arg<std::string>("path")),
  };
}

}  // namespace mv::lib
