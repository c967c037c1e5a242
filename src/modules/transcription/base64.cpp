/*
 * Converts base64 text to bytes and back, with one alphabet string serving both directions. The
 * decoder checks the whole text before it writes a byte: symbols first, then lengths and padding,
 * then the unused bits of the last symbol. A failure therefore yields only an error text, with no
 * partial output.
 */
#include "modules/transcription/base64.h"

#include <array>
#include <cstdint>

namespace mv::transcription {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte value has an entry; -1 marks those outside the alphabet, "=" included.
constexpr std::array<int, 256> make_table() {
  std::array<int, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
constexpr auto kTable = make_table();

std::string symbol_error(std::string_view what, unsigned char byte, std::size_t offset) {
  return std::string(what) + " " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::expected<std::string, std::string> base64_decode_strict(std::string_view text) {
  std::size_t data = 0;
  std::size_t first_pad = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      if (first_pad == std::string_view::npos) first_pad = i;
      continue;
    }
    if (kTable[c] < 0) return std::unexpected(symbol_error("Invalid symbol", c, i));
    // A symbol after padding is blamed on the first "=": "QQ=A" reports byte 61 at offset 2. Past
    // this loop, the first `data` characters are all symbols.
    if (first_pad != std::string_view::npos) return std::unexpected(symbol_error("Invalid symbol", '=', first_pad));
    ++data;
  }
  // One leftover symbol holds six bits, too few for a byte.
  if (data % 4 == 1) return std::unexpected("Invalid input length: " + std::to_string(data));
  std::size_t pad = text.size() - data;
  if (pad != (4 - data % 4) % 4) return std::unexpected(std::string("Invalid padding"));
  if (data > 0) {
    std::size_t last = data - 1;
    int v = kTable[static_cast<unsigned char>(text[last])];
    // Two final symbols carry 12 bits for one byte, so the low four must be zero: "QR==" fails
    // because R is 17.
    int spare_mask = data % 4 == 2 ? 0x0F : data % 4 == 3 ? 0x03 : 0;
    if ((v & spare_mask) != 0) {
      return std::unexpected(symbol_error("Invalid last symbol", static_cast<unsigned char>(text[last]), last));
    }
  }
  std::string out;
  out.reserve(data * 3 / 4);
  // Never cleared: used bits stay above the lowest `bits` ones until the mask or the shift drops
  // them.
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data; ++i) {
    acc = (acc << 6) | static_cast<std::uint32_t>(kTable[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // For "M" (0x4D) the six-bit groups are 19 and 16, giving "TQ==".
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    std::uint32_t v = at(i) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

}  // namespace mv::transcription
