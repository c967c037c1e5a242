// Writes the program's icon in the desktop's icon-theme layout:
//   mv-icons <folder>  →  <folder>/hicolor/<N>x<N>/apps/mavrel-vault.png at every size of the
//   theme, and <folder>/hicolor/scalable/apps/mavrel-vault.svg.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/icon_pixels.h"

namespace {

// Appends the value with its highest byte first, as PNG stores its numbers: 258 becomes the bytes
// 0, 0, 1, 2.
void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts the data alone, while the CRC covers the type and the data. An empty IEND
// chunk therefore has length 0 but a CRC over four bytes.
void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// Needs size * size * 4 bytes in rgba, row by row from the top.
std::string encode_png(int size, const std::vector<std::uint8_t>& rgba) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, size);
  put32(header, size);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(png, "IHDR", header);
  std::string raw;
  // Each row gains one filter byte, so a 16-pixel icon gives 16 * 65 = 1040 bytes to compress.
  for (int y = 0; y < size; ++y) {
    raw.push_back('\0');  // filter: none
    raw.append(reinterpret_cast<const char*>(&rgba[static_cast<std::size_t>(y) * size * 4]),
               static_cast<std::size_t>(size) * 4);
  }
  // len goes in as the buffer's capacity, the worst case for this input, and comes back as the
  // size used; the resize cuts off the rest.
  uLongf len = compressBound(raw.size());
  std::string packed(len, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  packed.resize(len);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mv-icons <folder>\n");
    return 2;
  }
  auto write = [](const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing before the test brings out errors that appear only when buffered bytes reach the
    // disk.
    out.close();
    if (!out) std::fprintf(stderr, "could not write %s\n", (folder / name).c_str());
    return static_cast<bool>(out);
  };
  const auto theme = std::filesystem::path(argv[1]) / "hicolor";
  // The first failed write ends the program with 1, and icons already written stay.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    if (!write(theme / dim / "apps", "mavrel-vault.png", encode_png(size, mv::shell::icon_pixels(size)))) return 1;
  }
  if (!write(theme / "scalable" / "apps", "mavrel-vault.svg", mv::shell::icon_svg())) return 1;
  return 0;
}
