#include "modules/reports/layout.h"

#include <chrono>
#include <system_error>

#include <sys/stat.h>

namespace mv::reports {

namespace fs = std::filesystem;

core::Result<fs::path> ensure_vault_dir(const fs::path& root) {
  std::error_code ec;
  fs::status(root, ec);
  if (ec) {
    std::error_code cec;
    fs::create_directories(root, cec);
    if (cec)
      return core::fail(core::MavrelError::directory("Failed to create reports directory '" + name_text(root.native()) +
                                                     "': " + core::io_error_text(cec)));
  }
  return root;
}

fs::path episode_dir(const fs::path& root, std::string_view patient, std::string_view specialty,
                     std::string_view episode) {
  fs::path p = root;
  p /= fs::path(std::string(patient));
  p /= fs::path(std::string(specialty));
  p /= fs::path(std::string(episode));
  return p;
}

std::optional<fs::path> find_report_path(const fs::path& root, std::string_view patient, std::string_view specialty,
                                         std::string_view episode, std::string_view filename) {
  fs::path ep = episode_dir(root, patient, specialty, episode);
  for (std::string_view folder : kReportFolders) {
    fs::path candidate = ep / fs::path(std::string(folder)) / fs::path(std::string(filename));
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return std::nullopt;
}

std::uint64_t unix_now_secs() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

namespace {
// Position of the dot that starts the extension, or npos.
std::size_t extension_dot(std::string_view name) {
  if (name == "." || name == "..") return std::string_view::npos;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  return dot;
}
}  // namespace

std::string file_stem(std::string_view name) {
  std::size_t dot = extension_dot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool has_md_extension(std::string_view name) {
  std::size_t dot = extension_dot(name);
  return dot != std::string_view::npos && name.substr(dot + 1) == "md";
}

std::string job_file_name(std::string_view report_filename) {
  return "." + file_stem(report_filename) + ".job.json";
}

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8_seq(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n = s.size() - i;
  if (c >= 0xC2 && c <= 0xDF) return n >= 2 && (b(i + 1) & 0xC0) == 0x80 ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (n < 3) return 0;
    unsigned char c1 = b(i + 1);
    if (c == 0xE0 && (c1 < 0xA0 || c1 > 0xBF)) return 0;
    if (c == 0xED && (c1 < 0x80 || c1 > 0x9F)) return 0;
    if ((c1 & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (n < 4) return 0;
    unsigned char c1 = b(i + 1);
    if (c == 0xF0 && (c1 < 0x90 || c1 > 0xBF)) return 0;
    if (c == 0xF4 && (c1 < 0x80 || c1 > 0x8F)) return 0;
    if ((c1 & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80 || (b(i + 3) & 0xC0) != 0x80) return 0;
    return 4;
  }
  return 0;
}

// Length of the maximal prefix of an invalid sequence at s[i] that could start a valid one
// (at least 1): such a prefix becomes one U+FFFD.
std::size_t invalid_span(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else
    return 1;
  std::size_t k = 1;
  for (; k <= need && i + k < s.size(); ++k) {
    unsigned char d = b(i + k);
    if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) break;
  }
  return k;
}
}  // namespace

bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = utf8_seq(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string name_text(std::string_view s) {
  if (is_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = utf8_seq(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      i += invalid_span(s, i);
    }
  }
  return out;
}

namespace {
// Decodes the code point ending at or starting at a position; only for valid UTF-8 input.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
char32_t decode_at(std::string_view s, std::size_t i, std::size_t n) {
  auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
  switch (n) {
    case 1:
      return b(i);
    case 2:
      return ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
    case 3:
      return ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    default:
      return ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
  }
}
}  // namespace

std::string_view trim_ws(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = utf8_seq(s, i);
    if (n == 0 || !is_white_space(decode_at(s, i, n))) break;
    i += n;
  }
  s.remove_prefix(i);
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
    std::size_t n = utf8_seq(s, start);
    if (n == 0 || start + n != s.size() || !is_white_space(decode_at(s, start, n))) break;
    s.remove_suffix(n);
  }
  return s;
}

}  // namespace mv::reports
