#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::core {

// One character decoded from UTF-8 text. An ill-formed sequence decodes as U+FFFD covering its
// maximal ill-formed prefix (at least one byte), with `valid` false.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool valid = true;
};

// Decodes the character that starts at `pos` (pos < text.size()).
Utf8Char decode_utf8(std::string_view text, std::size_t pos);

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

// The Unicode White_Space property.
bool is_white_space(char32_t code_point);

// The text without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// Full Unicode lower-casing (context-sensitive final sigma, one-to-many mappings), independent
// of the process locale. Ill-formed input is read as its lossy form.
std::string to_lower(std::string_view text);

// Opens a vault file for reading (relative to `dir_fd`, or AT_FDCWD) without ever blocking:
// a FIFO, socket or device, reached directly or through a link, is refused with EINVAL, so
// that no read waits forever or grows without end. Folders open as before (reads then fail
// with EISDIR). Returns the descriptor, or -1 with errno set.
int open_for_reading(int dir_fd, const char* path);

// The whole file as bytes. Failures carry the system's text (error_from_io); a file that is
// not a regular file is FileReadError "not a regular file".
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The whole file as UTF-8 text: failures as read_file_bytes; bytes that are not UTF-8 give
// FileReadError "stream did not contain valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace mv::core
