// Texture patterns. Noise lattices wrap at the texture's edge so every texture tiles.
#include "engine/render/renderer_texture.h"

#include <algorithm>
#include <cmath>

namespace br {
namespace {

// Equal coordinates give equal values, so a texture comes out the same every time it is built. The
// arithmetic is unsigned because its overflow wraps by definition; the low 16 bits then become a
// value from 0 to 1, both ends included.
float hash(int x, int y) {
  auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Value noise over a lattice of `cells` per side, wrapping.
float noise(float u, float v, int cells) {
  float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
  // Eases the fraction so that its slope is 0 at both ends and neighbouring cells meet without a
  // crease; 0.25 becomes 0.15625.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // In C++ % keeps the sign of its left side, hence the second step: with 6 cells, corner 6
  // becomes 0 and -1 becomes 5.
  auto at = [&](int a, int b) { return hash(((a % cells) + cells) % cells, ((b % cells) + cells) % cells); };
  float top = at(i, j) + (at(i + 1, j) - at(i, j)) * fx;
  float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx;
  return top + (bottom - top) * fy;
}

float pattern(int index, float u, float v) {
  switch (index) {
    case 1:
      // Eight squares a side is an even count, so the alternation carries on across the seam.
      return (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 ? 0.62f : 1.0f;
    case 2:
      return std::fmod(u * 8, 1.0f) < 0.5f ? 1.0f : 0.6f;
    case 3: {
      // Odd rows shift by half a brick.
      float row = v * 8, col = u * 4 + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
      float fx = col - std::floor(col), fy = row - std::floor(row);
      if (fx < 0.06f || fy < 0.1f) return 0.55f;
      // The shift can push col past 4: u = 0.95 gives 4.3, and % 4 makes that brick 0, the same
      // shade as its other half at the left edge.
      return 0.88f + 0.12f * hash(static_cast<int>(col) % 4, static_cast<int>(row));
    }
    case 4: {
      float fx = std::fmod(u * 4, 1.0f), fy = std::fmod(v * 6, 1.0f);
      return fx > 0.2f && fx < 0.8f && fy > 0.25f && fy < 0.8f ? 0.25f : 1.0f;
    }
    case 5:
      return 0.72f + 0.28f * noise(u, v, 32) * (0.6f + 0.4f * noise(u, v, 6));
    case 6:
      return 0.8f + 0.2f * noise(u, v, 16);
    default:
      return 1.0f;
  }
}

}  // namespace

// The position found is the case number in pattern(), so the name table and that switch must keep
// the same order.
int texture_index(std::string_view name) {
  for (std::size_t i = 0; i < kTextureNames.size(); ++i)
    if (kTextureNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::uint8_t> make_texture(int index, int size) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at texel centres, which keeps u and v strictly between 0 and 1; for size 16 they
      // run from 0.03125 to 0.96875.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size), v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      out[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(std::clamp(pattern(index, u, v), 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  return out;
}

}  // namespace br
