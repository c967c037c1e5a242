#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace mv::transcription {

// Strict decoding with the standard alphabet and canonical "=" padding. The error is one of
// "Invalid symbol <byte>, offset <n>.", "Invalid input length: <n>",
// "Invalid last symbol <byte>, offset <n>." or "Invalid padding".
std::expected<std::string, std::string> base64_decode_strict(std::string_view text);
// Standard alphabet with padding, in one line.
std::string base64_encode(std::string_view bytes);

}  // namespace mv::transcription
