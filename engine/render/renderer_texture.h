// The procedural textures a material can name, made once on the CPU: squares of brightness
// (0..255) that tile, by which the material's colour is multiplied. Depends on nothing.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace br {

// Index 0 is "no texture".
inline constexpr std::array<std::string_view, 7> kTextureNames{"", "checker", "stripes", "bricks", "windows", "grass", "noise"};
int texture_index(std::string_view name);  // -1: unknown

// size x size brightness values, rows first; size a power of two from 16.
std::vector<std::uint8_t> make_texture(int index, int size);

}  // namespace br
