#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv::shell {

// The program's icon at `size` × `size` pixels, 8-bit RGBA: a filled disc in the program's
// blue with a soft edge. The window's default icon is the 32-pixel one; the installed icons
// are the same drawing at their sizes.
inline std::vector<std::uint8_t> icon_pixels(int size) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
  const double scale = size / 32.0;
  const double centre = size / 2.0 - 0.5;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x - centre, y - centre) / scale;
      std::uint8_t* p = &px[static_cast<std::size_t>((y * size + x) * 4)];
      p[0] = 30;
      p[1] = 90;
      p[2] = 160;
      p[3] = d < 14 ? 255 : d < 15 ? 128 : 0;
    }
  return px;
}

}  // namespace mv::shell
