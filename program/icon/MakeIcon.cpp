// Draws the program's icon and writes it as a Windows icon file with 16, 24, 32, 48 and 256 pixel
// images at 32 bits per pixel: a database on a blue tile, with an orange arrow towards the new version.
// The executable's resources (Windows) and the window icon (Qt) are both made from this file.
//
// Usage: MakeIcon <output.ico>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba {
  double R, G, B, A;  // 0..1, straight alpha
};

constexpr Rgba Hex(std::uint32_t AValue, double AAlpha = 1.0) {
  return {((AValue >> 16) & 0xFF) / 255.0, ((AValue >> 8) & 0xFF) / 255.0, (AValue & 0xFF) / 255.0, AAlpha};
}

bool InRoundRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  const double cx = std::clamp(x, x0 + r, x1 - r);
  const double cy = std::clamp(y, y0 + r, y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
               d3 = side(cx, cy, ax, ay, x, y);
  const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

Rgba Mix(const Rgba& a, const Rgba& b, double t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

// The picture at one point of the unit square (y grows downwards).
Rgba Sample(double x, double y) {
  Rgba c{0, 0, 0, 0};
  // Tile with a dark rim and a top-to-bottom gradient.
  if (InRoundRect(x, y, 0.04, 0.04, 0.96, 0.96, 0.18)) c = Hex(0x173A6A);
  if (InRoundRect(x, y, 0.07, 0.07, 0.93, 0.93, 0.155))
    c = Mix(Hex(0x3D85D8), Hex(0x1F4F92), (y - 0.07) / 0.86);

  // Database: a cylinder with two rings.
  const double cx = 0.42, rx = 0.25, ry = 0.085, top = 0.25, bottom = 0.70;
  const bool body =
      (x >= cx - rx && x <= cx + rx && y >= top && y <= bottom) || InEllipse(x, y, cx, bottom, rx, ry);
  if (body) c = Mix(Hex(0xFFFFFF), Hex(0xC9D7E8), std::fabs(x - cx) / rx);
  for (double ring : {0.40, 0.55}) {
    if (InEllipse(x, y, cx, ring, rx, ry) && !InEllipse(x, y, cx, ring - 0.035, rx, ry) && y > ring - 0.02)
      c = Hex(0x7F9CC0);
  }
  if (InEllipse(x, y, cx, top, rx, ry)) c = Hex(0xE4EDF7);
  if (InEllipse(x, y, cx, top, rx * 0.86, ry * 0.74)) c = Hex(0xF7FAFD);

  // Arrow to the right, with a dark edge so it stands out on the white and on the blue.
  const bool arrowOuter = (x >= 0.47 && x <= 0.75 && y >= 0.645 && y <= 0.815) ||
                          InTriangle(x, y, 0.69, 0.50, 0.69, 0.96, 0.965, 0.73);
  const bool arrowInner = (x >= 0.50 && x <= 0.74 && y >= 0.675 && y <= 0.785) ||
                          InTriangle(x, y, 0.715, 0.565, 0.715, 0.895, 0.925, 0.73);
  if (arrowOuter) c = Hex(0x7A3E00);
  if (arrowInner) c = Mix(Hex(0xFFB640), Hex(0xF07C12), (y - 0.565) / 0.33);
  return c;
}

// One square image, supersampled; rows top to bottom, BGRA with straight alpha.
std::vector<std::uint8_t> Render(int ASize) {
  const int n = 5;  // samples per pixel and axis
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ASize) * ASize * 4);
  for (int py = 0; py < ASize; ++py) {
    for (int px = 0; px < ASize; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          const Rgba s = Sample((px + (sx + 0.5) / n) / ASize, (py + (sy + 0.5) / n) / ASize);
          r += s.R * s.A;
          g += s.G * s.A;
          b += s.B * s.A;
          a += s.A;
        }
      }
      auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
      };
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * ASize + px) * 4];
      if (a > 0) {
        out[0] = byte(b / a);
        out[1] = byte(g / a);
        out[2] = byte(r / a);
      }
      out[3] = byte(a / (n * n));
    }
  }
  return pixels;
}

void Put16(std::vector<std::uint8_t>& AOut, std::uint32_t AValue) {
  AOut.push_back(AValue & 0xFF);
  AOut.push_back((AValue >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& AOut, std::uint32_t AValue) {
  Put16(AOut, AValue & 0xFFFF);
  Put16(AOut, AValue >> 16);
}

// The icon resource image: BITMAPINFOHEADER, colour rows bottom-up, then the 1-bit AND mask.
std::vector<std::uint8_t> IconImage(int ASize) {
  const std::vector<std::uint8_t> pixels = Render(ASize);
  const std::uint32_t maskStride = ((ASize + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, ASize);
  Put32(out, ASize * 2);  // colour and mask
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, ASize * ASize * 4 + maskStride * ASize);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = ASize - 1; y >= 0; --y)
    out.insert(out.end(), pixels.begin() + static_cast<long>(y) * ASize * 4,
               pixels.begin() + static_cast<long>(y + 1) * ASize * 4);
  for (int y = ASize - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskStride, 0);
    for (int x = 0; x < ASize; ++x) {
      if (pixels[(static_cast<std::size_t>(y) * ASize + x) * 4 + 3] == 0) row[x / 8] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeIcon <output.ico>\n");
    return 2;
  }
  const std::array<int, 5> sizes{16, 24, 32, 48, 256};
  std::vector<std::vector<std::uint8_t>> images;
  for (int size : sizes) images.push_back(IconImage(size));

  std::vector<std::uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);  // icon
  Put16(file, sizes.size());
  std::uint32_t offset = 6 + 16 * sizes.size();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    file.push_back(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 stands for 256
    file.push_back(sizes[i] >= 256 ? 0 : sizes[i]);
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);   // planes
    Put16(file, 32);  // bits per pixel
    Put32(file, images[i].size());
    Put32(file, offset);
    offset += images[i].size();
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
