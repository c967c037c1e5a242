#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The program's icon: a case record on a blue tile. A rounded blue square carries a white sheet
// with its top right corner folded over and a green cross on it. The shapes are few and large,
// so that the icon still reads at 16 pixels. The same shapes give the scalable icon (SVG) and
// the pixel icons of every size, installed and used as the windows' default icon.
namespace mv::shell {

namespace icon {

// The drawing on a canvas of 256 × 256 units. Its edges fall on whole pixels of the 16-pixel
// icon (multiples of 16 units), so that the smallest icon stays sharp.
inline constexpr double kCanvas = 256;

struct Rgb {
  std::uint8_t r, g, b;
};
inline constexpr Rgb kTile{30, 90, 160};     // the program's blue
inline constexpr Rgb kSheet{255, 255, 255};  // the record
inline constexpr Rgb kFold{176, 200, 230};   // the folded corner, a lighter blue
inline constexpr Rgb kCross{22, 160, 110};   // the health cross, green

// The tile: a rounded square.
inline constexpr double kTileMin = 16, kTileMax = 240, kTileRadius = 48;
// The sheet: a rounded rectangle whose top right corner is cut off along a diagonal; the cut
// corner is drawn folded over as a triangle.
inline constexpr double kSheetLeft = 64, kSheetTop = 48, kSheetRight = 192, kSheetBottom = 208;
inline constexpr double kSheetRadius = 12, kFoldSize = 48;
// The cross: two bars through its centre.
inline constexpr double kCrossX = 128, kCrossY = 144, kCrossArm = 48, kCrossHalfWidth = 16;

inline bool in_rounded_rect(double x, double y, double x0, double y0, double x1, double y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

inline bool in_tile(double x, double y) {
  return in_rounded_rect(x, y, kTileMin, kTileMin, kTileMax, kTileMax, kTileRadius);
}

// Above the fold's diagonal, from (right - fold, top) to (right, top + fold).
inline bool beyond_fold(double x, double y) { return (x - (kSheetRight - kFoldSize)) - (y - kSheetTop) > 0; }

inline bool in_sheet(double x, double y) {
  return in_rounded_rect(x, y, kSheetLeft, kSheetTop, kSheetRight, kSheetBottom, kSheetRadius) && !beyond_fold(x, y);
}

// The folded-over corner: the triangle below the diagonal, inside the cut-off square.
inline bool in_fold(double x, double y) {
  return x >= kSheetRight - kFoldSize && y <= kSheetTop + kFoldSize && !beyond_fold(x, y);
}

inline bool in_cross(double x, double y) {
  const double dx = std::abs(x - kCrossX), dy = std::abs(y - kCrossY);
  return (dx <= kCrossArm && dy <= kCrossHalfWidth) || (dy <= kCrossArm && dx <= kCrossHalfWidth);
}

// The colour at a point of the canvas; none (transparent) outside the tile.
inline const Rgb* colour_at(double x, double y) {
  if (in_cross(x, y)) return &kCross;
  if (in_fold(x, y)) return &kFold;
  if (in_sheet(x, y)) return &kSheet;
  if (in_tile(x, y)) return &kTile;
  return nullptr;
}

inline std::string hex(Rgb c) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    s.push_back(digits[v >> 4]);
    s.push_back(digits[v & 15]);
  }
  return s;
}

// The drawing's measures are whole units.
inline std::string num(double v) { return std::to_string(std::lround(v)); }

}  // namespace icon

// The icon at `size` × `size` pixels, 8-bit RGBA, each pixel the average of 8 × 8 samples of
// the drawing (premultiplied while summing, so that the edges keep their colour).
inline std::vector<std::uint8_t> icon_pixels(int size) {
  constexpr int kSamples = 8;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
  const double unit = icon::kCanvas / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const icon::Rgb* c = icon::colour_at((x + (sx + 0.5) / kSamples) * unit, (y + (sy + 0.5) / kSamples) * unit);
          if (c == nullptr) continue;
          r += c->r;
          g += c->g;
          b += c->b;
          a += 1;
        }
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      if (a > 0) {
        p[0] = static_cast<std::uint8_t>(std::lround(r / a));
        p[1] = static_cast<std::uint8_t>(std::lround(g / a));
        p[2] = static_cast<std::uint8_t>(std::lround(b / a));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(255 * a / (kSamples * kSamples)));
    }
  return px;
}

// The same drawing as a scalable icon (SVG).
inline std::string icon_svg() {
  using namespace icon;
  const double l = kSheetLeft, t = kSheetTop, r = kSheetRight, b = kSheetBottom, sr = kSheetRadius, f = kFoldSize;
  const double tile = kTileMax - kTileMin;
  std::string s;
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  s += "  <title>Mavrel Vuvod</title>\n";
  s += "  <rect x=\"" + num(kTileMin) + "\" y=\"" + num(kTileMin) + "\" width=\"" + num(tile) + "\" height=\"" +
       num(tile) + "\" rx=\"" + num(kTileRadius) + "\" fill=\"" + hex(kTile) + "\"/>\n";
  // The sheet, clockwise from the top left corner's end; the fold cuts the top right corner.
  s += "  <path d=\"M" + num(l + sr) + " " + num(t) + "H" + num(r - f) + "L" + num(r) + " " + num(t + f) + "V" +
       num(b - sr) + "A" + num(sr) + " " + num(sr) + " 0 0 1 " + num(r - sr) + " " + num(b) + "H" + num(l + sr) + "A" +
       num(sr) + " " + num(sr) + " 0 0 1 " + num(l) + " " + num(b - sr) + "V" + num(t + sr) + "A" + num(sr) + " " +
       num(sr) + " 0 0 1 " + num(l + sr) + " " + num(t) + "Z\" fill=\"" + hex(kSheet) + "\"/>\n";
  s += "  <path d=\"M" + num(r - f) + " " + num(t) + "V" + num(t + f) + "H" + num(r) + "Z\" fill=\"" + hex(kFold) +
       "\"/>\n";
  const double a = kCrossArm, w = kCrossHalfWidth;
  s += "  <path d=\"M" + num(kCrossX - w) + " " + num(kCrossY - a) + "H" + num(kCrossX + w) + "V" + num(kCrossY - w) +
       "H" + num(kCrossX + a) + "V" + num(kCrossY + w) + "H" + num(kCrossX + w) + "V" + num(kCrossY + a) + "H" +
       num(kCrossX - w) + "V" + num(kCrossY + w) + "H" + num(kCrossX - a) + "V" + num(kCrossY - w) + "H" +
       num(kCrossX - w) + "Z\" fill=\"" + hex(kCross) + "\"/>\n";
  s += "</svg>\n";
  return s;
}

}  // namespace mv::shell
