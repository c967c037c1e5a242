/*
 * Random bytes are turned into text ids. Each generator fills a buffer through fill_random and has
 * hex_text spell it out, with random_uuid fixing six bits in between. short_record_id keeps only
 * the front of such a UUID.
 */
#include "core/record_id.h"

#include <array>
#include <cerrno>
#include <random>
#include <vector>
#include <sys/random.h>

namespace mv::core {

void fill_random(unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::getrandom(out + got, n - got, 0);
    if (r < 0) {
      // A signal interrupted the call before it wrote anything, so got still stands and the same
      // request is repeated.
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  if (got < n) {
    // getrandom is unavailable: fall back to the system's random device.
    std::random_device rd;
    // Continues at got, keeping bytes already filled; each draw supplies one byte, its low eight
    // bits.
    for (; got < n; ++got) out[got] = static_cast<unsigned char>(rd());
  }
}

std::string hex_text(const unsigned char* bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // High half first: 0xA7 gives "a7".
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

std::string random_hex(std::size_t n) {
  std::vector<unsigned char> b(n);
  fill_random(b.data(), n);
  return hex_text(b.data(), n);
}

std::string random_uuid() {
  std::array<unsigned char, 16> b{};
  fill_random(b.data(), b.size());
  // Sets the version digit to 4 and keeps the low half: 0xBC becomes 0x4C.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // Forces the top two bits to 10, so 0xFF becomes 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  const std::string hex = hex_text(b.data(), b.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// These digits come from bytes 0 to 3, ahead of the fixed bits, so all 32 bits are random.
std::string short_record_id(std::string_view prefix) { return std::string(prefix) + random_uuid().substr(0, 8); }

}  // namespace mv::core
